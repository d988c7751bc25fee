#include "platform/DesktopServices.h"

#include <mutex>
#include <sys/wait.h>
#include <thread>

namespace platform {
namespace {

std::mutex g_openerMutex;
std::filesystem::path g_opener = "xdg-open";

// A relative name starting with '-' would be read as an option by the opener.
std::string asOperand(const std::string& target) { return target[0] == '-' ? "./" + target : target; }

}  // namespace

std::filesystem::path desktopOpener() {
  std::lock_guard<std::mutex> lock(g_openerMutex);
  return g_opener;
}

void setDesktopOpener(const std::filesystem::path& program) {
  std::lock_guard<std::mutex> lock(g_openerMutex);
  g_opener = program.empty() ? std::filesystem::path("xdg-open") : program;
}

bool openWithDesktop(const std::string& target, LaunchedProcess& launched, std::error_code& ec) {
  if (target.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  return startProcess({desktopOpener(), {asOperand(target)}, {}}, launched, ec);
}

bool openWithDesktop(const std::string& target, std::error_code& ec) {
  LaunchedProcess ignored;
  return openWithDesktop(target, ignored, ec);
}

bool openWithDesktop(const std::string& target, OpenerEnded ended, std::error_code& ec) {
  LaunchedProcess launched;
  if (!openWithDesktop(target, launched, ec)) return false;
  std::thread([exitStatus = launched.exitStatus, ended = std::move(ended)] {
    const int status = exitStatus.get();
    const bool failed = status != kUnknownExitStatus && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (ended) ended(!failed);
  }).detach();
  return true;
}

}  // namespace platform

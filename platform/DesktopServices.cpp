#include "platform/DesktopServices.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

std::mutex g_openerMutex;
std::filesystem::path g_opener = "xdg-open";

// A relative name starting with '-' would be read as an option by the opener.
std::string asOperand(const std::string& target) { return target[0] == '-' ? "./" + target : target; }

// Openers whose status no thread waits for, so that none is left a zombie: each call
// reaps those that have ended since, without waiting for the others.
std::mutex g_unreapedMutex;
std::vector<pid_t> g_unreaped;

bool nobodyWaitsFor(const LaunchedProcess& launched) {
  return launched.exitStatus.wait_for(std::chrono::seconds(0)) == std::future_status::deferred;
}

void keepUntilEnded(const LaunchedProcess& launched) {
  if (!nobodyWaitsFor(launched)) return;
  std::lock_guard<std::mutex> lock(g_unreapedMutex);
  g_unreaped.push_back(launched.pid);
}

// An opener is done with once reaped here, or once it is no child of ours to reap.
void reapEndedOpeners() {
  std::lock_guard<std::mutex> lock(g_unreapedMutex);
  const auto ended = [](pid_t pid) {
    pid_t reaped = -1;
    while ((reaped = ::waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    return reaped != 0;
  };
  g_unreaped.erase(std::remove_if(g_unreaped.begin(), g_unreaped.end(), ended), g_unreaped.end());
}

bool openerSucceeded(int status) {
  return status == kUnknownExitStatus || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

std::filesystem::path desktopOpener() {
  std::lock_guard<std::mutex> lock(g_openerMutex);
  return g_opener;
}

void setDesktopOpener(const std::filesystem::path& program) {
  std::lock_guard<std::mutex> lock(g_openerMutex);
  g_opener = program.empty() ? std::filesystem::path("xdg-open") : program;
}

bool openWithDesktop(const std::string& target, LaunchedProcess& launched, std::error_code& ec,
                     const ThreadStarter& start) {
  reapEndedOpeners();
  if (target.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  return startProcess({desktopOpener(), {asOperand(target)}, {}}, launched, ec, start);
}

bool openWithDesktop(const std::string& target, std::error_code& ec) {
  LaunchedProcess launched;
  if (!openWithDesktop(target, launched, ec)) return false;
  keepUntilEnded(launched);
  return true;
}

bool openWithDesktop(const std::string& target, OpenerEnded ended, std::error_code& ec, const ThreadStarter& start) {
  LaunchedProcess launched;
  if (!openWithDesktop(target, launched, ec, start)) return false;
  const bool started = startDetached(start, [exitStatus = launched.exitStatus, ended] {
    const bool opened = openerSucceeded(exitStatus.get());
    if (ended) ended(opened);
  });
  if (!started) {
    // Waiting here would hold up the caller for as long as the opened program runs.
    keepUntilEnded(launched);
    if (ended) ended(true);
  }
  return true;
}

}  // namespace platform

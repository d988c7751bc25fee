#include "updater/ScriptFolder.h"

#include "platform/FileDescriptor.h"
#include "platform/FolderListing.h"
#include "platform/FolderRemoval.h"
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace updater {

namespace {

fs::path userFolder() { return platform::temporaryFolder() / ("updater-scripts-" + std::to_string(::getuid())); }

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// Makes the folder with mode 0700 when missing; true when it is a real folder (no link)
// of this user that nobody else may enter, so that no one can swap a script in it.
bool privateFolder(const fs::path& folder, std::error_code& ec) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    ec = lastError();
    return false;
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    ec = lastError();
    return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
    ec = std::make_error_code(std::errc::permission_denied);
    return false;
  }
  return true;
}

// A folder named after a process id whose process no longer exists.
bool isOfEndedProcess(const std::string& name) {
  if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(name));
  return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

fs::path scriptFolder(std::error_code& ec) {
  ec.clear();
  const fs::path user = userFolder();
  const fs::path own = user / std::to_string(::getpid());
  if (!privateFolder(user, ec) || !privateFolder(own, ec)) return {};
  return own;
}

void removeStaleScripts() {
  const fs::path user = userFolder();
  std::error_code ec;
  if (!privateFolder(user, ec)) return;  // never clean a folder someone else controls
  const platform::FileDescriptor folder = platform::openFolder(user, ec);
  std::vector<platform::FolderEntry> entries;
  if (!folder.valid() || !platform::listFolder(folder.get(), entries, ec)) return;
  for (const platform::FolderEntry& entry : entries) {
    if (!isOfEndedProcess(entry.name)) continue;
    std::error_code ignored;
    // Through the held folder: nothing a link in it leads to is removed.
    platform::removeTreeAt(folder.get(), entry.name, ignored);
  }
}

}  // namespace updater

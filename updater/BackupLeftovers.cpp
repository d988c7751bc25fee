#include "updater/BackupLeftovers.h"

#include "platform/FileDescriptor.h"
#include "platform/FolderListing.h"
#include "updater/CBackupDB.h"
#include "updater/UpdaterOwnFiles.h"

#include <exception>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace updater {

namespace {

// The names TemporaryFile gives backup copies: "bak", six characters, ".tmp".
bool isCopyName(const std::string& name) {
  return name.size() == 13 && name.rfind("bak", 0) == 0 && name.compare(9, 4, ".tmp") == 0;
}

// Whether `name` in the folder is a regular file itself, by the status of the file opened
// there (a link is not opened).
bool isRegularFileAt(int folderFd, const std::string& name) {
  const platform::FileDescriptor file(::openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  return file.valid() && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void removeUnlistedBackupCopies(const fs::path& moduleFolder) {
  std::error_code ec;
  if (!fs::is_regular_file(moduleFolder / updater::kBackupDatabaseName, ec)) return;
  std::set<std::string> listed;
  try {
    CBackupDB database(moduleFolder, false);
    for (std::string& name : database.GetAllCopyNames()) listed.insert(std::move(name));
  } catch (const std::exception&) {
    return;  // a database that cannot be read may name any of them
  }
  // The folder is held as it is found, a link in its place not followed, and every copy
  // is examined and removed in it: nothing of another folder is ever removed.
  std::error_code opened;
  const platform::FileDescriptor folder = openBackupFolder(moduleFolder, opened);
  std::vector<platform::FolderEntry> entries;
  if (!folder.valid() || !platform::listFolder(folder.get(), entries, opened)) return;
  for (const platform::FolderEntry& entry : entries) {
    if (isCopyName(entry.name) && listed.count(entry.name) == 0 && isRegularFileAt(folder.get(), entry.name))
      ::unlinkat(folder.get(), entry.name.c_str(), 0);
  }
}

}  // namespace updater

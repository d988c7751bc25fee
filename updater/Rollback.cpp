#include "updater/Rollback.h"

#include "platform/AtomicFile.h"
#include "platform/PathConfinement.h"
#include "updater/CBackupDB.h"
#include "updater/InstallDestination.h"
#include "updater/ListedName.h"
#include "updater/UpdaterOwnFiles.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {

namespace fs = std::filesystem;

namespace {

// A backup copy is named by the updater itself: a bare file name, nothing more.
bool isBareFileName(const std::string& name) {
  return isAcceptableName(name) && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != ".";
}

// The folder the row's file belongs in: its installation folder, else the updater's
// own. A stored folder must be a plain absolute path to a folder that exists: a folder
// that is gone (the product was removed) is not made again.
std::optional<fs::path> restoreBase(const BackupFileRecord& row, const fs::path& moduleFolder) {
  if (!row.installPath || row.installPath->empty()) return moduleFolder;
  const std::string& stored = *row.installPath;
  const bool hasControl = std::any_of(stored.begin(), stored.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  std::error_code ec;
  if (hasControl || stored.front() != '/' || !fs::is_directory(stored, ec)) return std::nullopt;
  return fs::path(stored);
}

bool restoreFile(const BackupFileRecord& row, const fs::path& moduleFolder) {
  const fs::path backupFolder = backupFolderPath(moduleFolder);
  if (!isBareFileName(row.name) || !platform::isPathInside(backupFolder, backupFolder / row.name)) return false;
  const auto base = restoreBase(row, moduleFolder);
  const auto target = base ? confinedPath(*base, row.path) : std::nullopt;
  if (!target) return false;
  // The copy is the file of that name in the backup folder itself: a link in the folder's
  // place or in the copy's is not followed, so no file of another folder is restored or removed.
  std::error_code ec;
  const platform::FileDescriptor backups = openBackupFolder(moduleFolder, ec);
  const platform::FileDescriptor copy(
      backups.valid() ? ::openat(backups.get(), row.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1);
  struct stat copyInfo {};
  if (!copy.valid() || ::fstat(copy.get(), &copyInfo) != 0 || !S_ISREG(copyInfo.st_mode)) return false;
  // Checked and written in the folder the file lands in now, held open: the names were
  // checked against the folder as it was, and links may have changed since.
  std::string why;
  const std::optional<InstallDestination> destination =
      openInstallDestination(moduleFolder, *base, *target, true, why);
  if (!destination) return false;
  // The copy carries the replaced file's mode; the target may be gone or changed since.
  if (!platform::copyFileIntoFolder(copy.get(), destination->folder, destination->name, copyInfo.st_mode & 07777, {},
                                    ec))
    return false;
  // Only that very copy goes; a copy left behind costs space only.
  struct stat named {};
  if (::fstatat(backups.get(), row.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == copyInfo.st_dev && named.st_ino == copyInfo.st_ino)
    ::unlinkat(backups.get(), row.name.c_str(), 0);
  return true;
}

}  // namespace

std::vector<std::string> RollbackGroup(int id, const fs::path& moduleFolder, std::chrono::milliseconds busyTimeout) {
  CBackupDB database(moduleFolder, false, busyTimeout);
  std::vector<BackupFileRecord> rows;
  database.GetBackupFiles(id, rows);

  std::vector<std::int64_t> restored;
  std::vector<std::string> failed;
  for (const BackupFileRecord& row : rows) {
    if (restoreFile(row, moduleFolder))
      restored.push_back(row.id);
    else
      failed.push_back(row.path);
  }
  database.DeleteRolledBack(id, !failed.empty(), restored);
  return failed;
}

std::vector<std::string> RollbackLatestGroup(const fs::path& moduleFolder, std::chrono::milliseconds busyTimeout) {
  int latest = -1;
  {
    CBackupDB database(moduleFolder, false, busyTimeout);
    latest = database.GetLatestGroup();
  }
  if (latest < 0) return {};
  return RollbackGroup(latest, moduleFolder, busyTimeout);
}

}  // namespace updater

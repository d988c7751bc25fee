#include "updater/Rollback.h"

#include "platform/AtomicFile.h"
#include "platform/PathConfinement.h"
#include "updater/CBackupDB.h"
#include "updater/InstallDestination.h"
#include "updater/ListedName.h"
#include "updater/UpdaterOwnFiles.h"

#include <algorithm>
#include <sys/stat.h>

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
  const fs::path source = backupFolder / row.name;
  const auto base = restoreBase(row, moduleFolder);
  const auto target = base ? confinedPath(*base, row.path) : std::nullopt;
  if (!target) return false;
  struct stat copyInfo {};
  if (::stat(source.c_str(), &copyInfo) != 0 || !S_ISREG(copyInfo.st_mode)) return false;
  // Checked and written in the folder the file lands in now, held open: the names were
  // checked against the folder as it was, and links may have changed since.
  std::string why;
  const std::optional<InstallDestination> destination =
      openInstallDestination(moduleFolder, *base, *target, true, why);
  if (!destination) return false;
  std::error_code ec;
  // The copy carries the replaced file's mode; the target may be gone or changed since.
  if (!platform::copyFileIntoFolder(source, destination->folder, destination->name, copyInfo.st_mode & 07777, {}, ec))
    return false;
  fs::remove(source, ec);  // a copy left behind costs space only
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

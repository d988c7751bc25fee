#include "updater/BackupLeftovers.h"

#include "updater/CBackupDB.h"
#include "updater/UpdaterOwnFiles.h"

#include <exception>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace updater {

namespace {

// The names TemporaryFile gives backup copies: "bak", six characters, ".tmp".
bool isCopyName(const std::string& name) {
  return name.size() == 13 && name.rfind("bak", 0) == 0 && name.compare(9, 4, ".tmp") == 0;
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
  const fs::path folder = moduleFolder / updater::kBackupFolderName;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code statusError;
    if (!isCopyName(name) || listed.count(name) != 0 || !fs::is_regular_file(it->symlink_status(statusError))) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace updater

#include "updater/UpdaterOwnFiles.h"

#include "platform/AtomicFile.h"
#include "updater/CBackupDB.h"
#include "updater/StaleTemporaries.h"

#include <algorithm>
#include <array>
#include <string>

namespace fs = std::filesystem;

namespace updater {

namespace {

// The names beside the updater; a folder's content is its own too.
const std::array<std::string, 10> kOwnNames{
    kTemporaryRecordName,
    CBackupDB::kDatabaseName,
    std::string(CBackupDB::kDatabaseName) + "-journal",
    std::string(CBackupDB::kDatabaseName) + "-wal",
    std::string(CBackupDB::kDatabaseName) + "-shm",
    CBackupDB::kBackupFolderName,
    kListFileName,
    kListSignatureFileName,
    kConfigFileName,
    kScratchFolderName,
};

// The path as a write would meet it: through its chain of links, a dangling one too (a
// write creates the file that link names), then with the links of its folders followed.
fs::path comparable(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  fs::path target = platform::resolveLinkedTarget(absolute, ec);
  if (ec) target = absolute;
  const fs::path resolved = fs::weakly_canonical(target, ec);
  return ec ? target.lexically_normal() : resolved;
}

bool isSameOrInside(const fs::path& owned, const fs::path& candidate) {
  const fs::path folder = comparable(owned);
  const fs::path path = comparable(candidate);
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

}  // namespace

bool isUpdaterOwnPath(const fs::path& moduleFolder, const fs::path& installFolder, const fs::path& path) {
  if (!installFolder.empty() && isSameOrInside(installFolder / kDownloadFolderName, path)) return true;
  if (moduleFolder.empty()) return false;
  for (const std::string& name : kOwnNames)
    if (isSameOrInside(moduleFolder / name, path)) return true;
  return false;
}

}  // namespace updater

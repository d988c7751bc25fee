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
const std::array<std::string, 11> kOwnNames{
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
    kRunLockName,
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

bool isSameOrInside(const fs::path& folder, const fs::path& path) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

}  // namespace

UpdaterOwnFiles::UpdaterOwnFiles(const fs::path& moduleFolder, const fs::path& installFolder) {
  if (!installFolder.empty()) m_owned.push_back(comparable(installFolder / kDownloadFolderName));
  if (moduleFolder.empty()) return;
  for (const std::string& name : kOwnNames) m_owned.push_back(comparable(moduleFolder / name));
}

// Most names of a list are plain files in a few folders: the folder is resolved once, and
// only a name that is itself a link is followed as comparable() does.
fs::path UpdaterOwnFiles::comparableListed(const fs::path& path) const {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  if (ec || !absolute.has_filename() || fs::is_symlink(fs::symlink_status(absolute, ec))) return comparable(path);
  const fs::path folder = absolute.parent_path();
  auto known = m_folders.find(folder);
  if (known == m_folders.end()) known = m_folders.emplace(folder, comparable(folder)).first;
  return known->second / absolute.filename();
}

bool UpdaterOwnFiles::owns(const fs::path& path) const {
  const fs::path candidate = comparableListed(path);
  return std::any_of(m_owned.begin(), m_owned.end(),
                     [&candidate](const fs::path& owned) { return isSameOrInside(owned, candidate); });
}

}  // namespace updater

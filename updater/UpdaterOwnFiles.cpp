/*
 * Tells whether a write would touch something the updater keeps for itself, by comparing folder
 * identities instead of path text. The constructor looks up the folders once, those that hold
 * reserved names and those reserved with all their content. A check on a path first finds the
 * nearest existing folder, then joins the check made on a held folder, which tests the name and
 * then the chain of parents.
 */
#include "updater/UpdaterOwnFiles.h"

#include "platform/AtomicFile.h"
#include "platform/FolderListing.h"

#include <algorithm>
#include <deque>

namespace fs = std::filesystem;

namespace updater {

platform::FileDescriptor openBackupFolder(const std::filesystem::path& module, std::error_code& ec) {
  const platform::FileDescriptor folder = platform::openFolder(module, ec);
  if (!folder.valid()) return platform::FileDescriptor();
  return platform::openFolderAt(folder.get(), kBackupFolderName, platform::Links::NotFollowed, ec);
}

namespace {

// The folders that lead from one to the root; more means the walk went wrong.
constexpr int kMostFoldersUp = 4096;

std::optional<platform::FileIdentity> folderIdentity(const fs::path& folder) {
  std::error_code ec;
  const platform::HeldFolder held = platform::HeldFolder::open(folder, ec);
  if (!held.valid()) return std::nullopt;
  return held.identity();
}

}  // namespace

UpdaterOwnFiles::UpdaterOwnFiles(const fs::path& moduleFolder, const fs::path& installFolder) {
  if (!installFolder.empty()) {
    // Here only the entry named as the download folder is reserved; other names in the
    // installation folder stay free for lists.
    if (const auto install = folderIdentity(installFolder)) m_namesIn.push_back({*install, {kDownloadFolderName}});
    if (const auto download = folderIdentity(downloadFolderPath(installFolder))) m_folders.push_back(*download);
  }
  if (moduleFolder.empty()) return;
  if (const auto module = folderIdentity(moduleFolder))
    m_namesIn.push_back({*module, std::vector<std::string>(kNamesBesideUpdater.begin(), kNamesBesideUpdater.end())});
  // Names that do not open as folders, such as the database or the lock, add nothing here and are
  // guarded by name alone.
  for (const std::string& name : kNamesBesideUpdater)
    if (const auto folder = folderIdentity(moduleFolder / name)) m_folders.push_back(*folder);
}

bool UpdaterOwnFiles::isOwnName(const platform::FileIdentity& folder, const std::string& name) const {
  return std::any_of(m_namesIn.begin(), m_namesIn.end(), [&](const auto& namesIn) {
    return namesIn.first == folder && std::find(namesIn.second.begin(), namesIn.second.end(), name) != namesIn.second.end();
  });
}

// Walks up by each folder's ".." entry: the real parents, whatever path led to the folder.
bool UpdaterOwnFiles::liesInOwnFolder(const platform::HeldFolder& folder) const {
  const auto known = m_inOwnFolder.find(folder.identity());
  if (known != m_inOwnFolder.end()) return known->second;
  bool inside = false;
  std::error_code ec;
  platform::HeldFolder current = folder.parent(ec);
  platform::FileIdentity child = folder.identity();
  // `child` starts as the folder itself and `current` is one level above it, so a reserved folder
  // counts as inside itself. The root is its own parent, which ends the walk after it too has been
  // compared.
  for (int up = 0; !inside && current.valid() && up < kMostFoldersUp; ++up) {
    inside = std::find(m_folders.begin(), m_folders.end(), child) != m_folders.end();
    if (current.identity() == child) break;  // the root
    child = current.identity();
    current = current.parent(ec);
  }
  // A folder whose parents cannot be read is taken as the updater's: a write there is refused.
  if (!current.valid() && !inside) inside = true;
  m_inOwnFolder.emplace(folder.identity(), inside);
  return inside;
}

bool UpdaterOwnFiles::ownsEntry(const platform::HeldFolder& folder, const std::string& name) const {
  return isOwnName(folder.identity(), name) || liesInOwnFolder(folder);
}

bool UpdaterOwnFiles::owns(const fs::path& path) const {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  // A path that cannot be made absolute cannot be checked, so it counts as owned.
  if (ec) return true;
  fs::path target = platform::resolveLinkedTarget(absolute, ec);
  if (ec) target = absolute;
  target = target.lexically_normal();
  // The nearest folder that exists, and the first name below it.
  fs::path folder = target.parent_path();
  fs::path below = target.filename();
  // With /app/UpdateDownload missing, /app/UpdateDownload/x/y.dll climbs until /app opens; `below`
  // is then UpdateDownload, which is reserved there, so the folder is protected before it exists.
  for (;;) {
    const platform::HeldFolder held = platform::HeldFolder::open(folder, ec);
    if (held.valid()) return ownsEntry(held, below.string());
    if (!folder.has_relative_path()) return false;
    below = folder.filename();
    folder = folder.parent_path();
  }
}

}  // namespace updater

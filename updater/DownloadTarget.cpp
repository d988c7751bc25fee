/*
 * Creates the file a download is written to and deletes it again unless it has been released.
 * `create` goes from the installation folder to the target folder through held descriptors, clears
 * the old name and makes a new file; a failure at any step fills `why` and returns nothing. The
 * destructor deletes by name, so it first checks the name against the open descriptor.
 */
#include "updater/DownloadTarget.h"

#include "updater/UpdaterOwnFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace updater {

std::optional<DownloadTarget> DownloadTarget::create(const fs::path& installFolder, const fs::path& relativeName,
                                                     std::string& why) {
  std::error_code ec;
  const platform::HeldFolder install = platform::HeldFolder::open(installFolder, ec);
  if (!install.valid()) {
    why = "the installation folder could not be opened (" + ec.message() + ")";
    return std::nullopt;
  }
  // Subfolders in the list's name are kept: `data/a.bin` goes into `data` below
  // kDownloadFolderName, and only `a.bin` is used as the file name.
  const fs::path relativeFolder = fs::path(kDownloadFolderName) / relativeName.parent_path();
  platform::HeldFolder folder = install.openWithoutLinks(relativeFolder, true, ec);
  if (!folder.valid()) {
    const bool linked = ec == std::errc::too_many_symbolic_link_levels || ec == std::errc::not_a_directory ||
                        ec == std::errc::cross_device_link;
    why = "the folder " + (installFolder / relativeFolder).string() + " could not be made" +
          (linked ? " (it, or a folder on its way, is a link or no folder)" : " (" + ec.message() + ")");
    return std::nullopt;
  }
  const std::string name = relativeName.filename().string();
  // What a stopped run left under this name goes first: a link is removed itself, never
  // followed; a folder stays, and the file below then cannot be made.
  if (::unlinkat(folder.descriptor(), name.c_str(), 0) != 0 && errno != ENOENT && errno != EISDIR) {
    why = "the file " + (folder.path() / name).string() + " could not be replaced (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  // O_EXCL makes this fail if the name is still taken, or was taken again after the unlink, so an
  // existing file is never opened for writing.
  platform::FileDescriptor file(
      ::openat(folder.descriptor(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.valid()) {
    why = "the file " + (folder.path() / name).string() + " could not be made (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  return DownloadTarget(std::move(folder), name, std::move(file));
}

DownloadTarget::DownloadTarget(platform::HeldFolder folder, std::string name, platform::FileDescriptor file)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_file(std::move(file)) {}

DownloadTarget::~DownloadTarget() {
  if (!m_released && m_file.valid()) removeIfStillOurs();
}

// Compares device and inode without following a link; if the name is gone or now belongs to
// another file, nothing is removed.
void DownloadTarget::removeIfStillOurs() const {
  const std::optional<platform::FileIdentity> ours = platform::identityOf(m_file.get());
  struct stat named {};
  if (!ours || ::fstatat(m_folder.descriptor(), m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (platform::FileIdentity{named.st_dev, named.st_ino} != *ours) return;
  ::unlinkat(m_folder.descriptor(), m_name.c_str(), 0);
}

}  // namespace updater

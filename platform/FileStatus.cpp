/*
 * Fills a FileStatus from a single statx call; the two public functions share one helper and
 * differ in the flags and the descriptor they hand it.
 */
#include "platform/FileStatus.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {
namespace {

FolderEntry::Kind kindOf(unsigned mode) {
  if (S_ISDIR(mode)) return FolderEntry::Kind::Folder;
  if (S_ISREG(mode)) return FolderEntry::Kind::RegularFile;
  if (S_ISLNK(mode)) return FolderEntry::Kind::Link;
  return FolderEntry::Kind::Other;
}

bool statusAt(int folderFd, const char* name, int flags, FileStatus& status, std::error_code& ec) {
  ec.clear();
  struct statx info {};
  if (::statx(folderFd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_MNT_ID, &info) != 0) {
    ec.assign(errno, std::generic_category());
    return false;
  }
  // Written only after success, so a failed call leaves the caller's status as it was.
  status.kind = kindOf(info.stx_mode);
  status.identity = {makedev(info.stx_dev_major, info.stx_dev_minor), static_cast<ino_t>(info.stx_ino)};
  // The returned mask tells whether the kernel filled in the mount id; without that bit the field
  // means nothing, so the device number is used.
  status.mount = (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : status.identity.device;
  return true;
}

}  // namespace

bool fileStatusAt(int folderFd, const char* name, Links links, FileStatus& status, std::error_code& ec) {
  return statusAt(folderFd, name, links == Links::NotFollowed ? AT_SYMLINK_NOFOLLOW : 0, status, ec);
}

bool fileStatusOf(int fd, FileStatus& status, std::error_code& ec) {
  return statusAt(fd, "", AT_EMPTY_PATH, status, ec);
}

}  // namespace platform

#pragma once
// What a folder walk needs to know of one entry, from one statx call: its kind, its identity
// (device and inode: the same for every name of it, links, hard links and bind mounts alike)
// and the mount it lies on (a folder or file on another mount than its folder is a mount
// point, which may show a place that has a name of its own elsewhere).

#include "platform/FileIdentity.h"
#include "platform/FolderListing.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <system_error>

namespace platform {

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& identity) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(identity.inode) * 0x9E3779B97F4A7C15ull ^
                                      static_cast<std::uint64_t>(identity.device));
  }
};

struct FileStatus {
  FolderEntry::Kind kind = FolderEntry::Kind::Unknown;  // never Unknown once filled
  FileIdentity identity;
  // The mount's id; on a system that gives none, the device (so bind mounts within one file
  // system then go unnoticed, other mounts not).
  std::uint64_t mount = 0;
};

// The status of `name` in the folder open on `folderFd`; with links not followed, a link is
// Kind::Link. False, with ec set, when it cannot be examined (ENOENT when it is gone, or when
// a followed link leads nowhere).
bool fileStatusAt(int folderFd, const char* name, Links links, FileStatus& status, std::error_code& ec);
// The status of what `fd` is open on.
bool fileStatusOf(int fd, FileStatus& status, std::error_code& ec);

}  // namespace platform

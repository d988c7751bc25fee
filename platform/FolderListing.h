#pragma once
// The entries of one folder as the system lists them: names and the type the listing
// gives, without a status call per entry and without building a path object per entry
// (a walk over tens of thousands of files spends most of its time there otherwise), and the
// descriptors a walk goes down by, so that a name swapped for a link between the listing and
// the descent cannot lead the walk elsewhere.

#include "platform/FileDescriptor.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace platform {

// Whether opening or examining a name that is a symbolic link goes on to what it leads to.
enum class Links { Followed, NotFollowed };

struct FolderEntry {
  enum class Kind {
    Folder,
    RegularFile,
    Link,     // a symbolic link: what it leads to needs a status call
    Unknown,  // the file system gave no type: it needs a status call
    Other,    // pipes, sockets, devices
  };
  std::string name;
  Kind kind = Kind::Unknown;
  // The inode number the listing gives. The file system's own, as a status call gives it, on
  // most file systems; listedAs of listFolder tells whether it is so for a folder.
  ino_t inode = 0;
};

// Lists the entries of `folder` ("." and ".." left out), in name order (byte order).
// False, with ec set, when the folder cannot be opened or read to its end; `entries` then
// holds nothing.
bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries, std::error_code& ec);
// The same for the folder open on `folderFd` and not read from before; it stays open and
// owned by the caller.
// `listedAs` gets the inode number the listing gives the folder itself (0 when none): when it
// is the folder's own, the listing's inode numbers can be trusted.
bool listFolder(int folderFd, std::vector<FolderEntry>& entries, std::error_code& ec, ino_t* listedAs = nullptr);

// Opens `folder` for reading its entries and for opening what lies in it (a link to a folder
// is followed). Invalid, with ec set, when it cannot be opened or is no folder (ENOTDIR).
FileDescriptor openFolder(const std::filesystem::path& folder, std::error_code& ec);
// Opens the folder `name` in the folder open on `folderFd`. With links not followed, a name
// that is a link fails (ELOOP or ENOTDIR) whatever it leads to.
FileDescriptor openFolderAt(int folderFd, const char* name, Links links, std::error_code& ec);

}  // namespace platform

#pragma once
// The entries of one folder as the system lists them: names and the type the listing
// gives, without a status call per entry and without building a path object per entry
// (a walk over tens of thousands of files spends most of its time there otherwise).

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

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
};

// Lists the entries of `folder` ("." and ".." left out), in name order (byte order).
// False, with ec set, when the folder cannot be opened or read to its end; `entries` then
// holds nothing.
bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries, std::error_code& ec);

}  // namespace platform

#pragma once
// Which file a name leads to: its device and inode, the same for every name of it (links,
// hard links, bind mounts), where two paths' texts would differ.

#include <sys/types.h>

namespace platform {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

}  // namespace platform

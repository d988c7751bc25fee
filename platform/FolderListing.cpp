#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace platform {
namespace {

FolderEntry::Kind kindOf(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return FolderEntry::Kind::Folder;
    case DT_REG:
      return FolderEntry::Kind::RegularFile;
    case DT_LNK:
      return FolderEntry::Kind::Link;
    case DT_UNKNOWN:
      return FolderEntry::Kind::Unknown;
    default:
      return FolderEntry::Kind::Other;
  }
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries, std::error_code& ec) {
  ec.clear();
  entries.clear();
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    ec.assign(errno, std::generic_category());
    return false;
  }
  for (;;) {
    errno = 0;  // readdir tells the end from an error only by errno
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) ec.assign(errno, std::generic_category());
      break;
    }
    if (!isDotOrDotDot(entry->d_name)) entries.push_back({entry->d_name, kindOf(entry->d_type)});
  }
  ::closedir(listing);
  if (ec) {
    entries.clear();
    return false;
  }
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

}  // namespace platform

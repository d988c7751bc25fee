/*
 * Reads folder entries with getdents64 and opens folders by path or relative to an open one. The
 * path form of listFolder opens a descriptor, passes it to the descriptor form and closes it on
 * return. Kinds come from the type in each record, so a file system that gives none yields Unknown
 * and leaves the status call to the caller.
 */
#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries, std::error_code& ec) {
  entries.clear();
  const FileDescriptor descriptor = openFolder(folder, ec);
  // When the open failed, ec already holds the reason and the listing is skipped.
  return descriptor.valid() && listFolder(descriptor.get(), entries, ec);
}

bool listFolder(int folderFd, std::vector<FolderEntry>& entries, std::error_code& ec, ino_t* listedAs) {
  ec.clear();
  entries.clear();
  if (listedAs != nullptr) *listedAs = 0;
  // Read straight from the descriptor: no stream of its own to open, copy and close per
  // folder. A folder is read from where the descriptor stands, so it is one not read before.
  alignas(dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t filled = ::getdents64(folderFd, buffer, sizeof buffer);
    if (filled == 0) break;
    if (filled < 0) {
      if (errno == EINTR) continue;
      ec = lastError();
      // Earlier rounds may have added entries; a partial listing is not handed out.
      entries.clear();
      return false;
    }
    for (ssize_t offset = 0; offset < filled;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      // Records vary in length: one of 24 bytes at offset 0 puts the next at 24.
      offset += entry->d_reclen;
      if (!isDotOrDotDot(entry->d_name))
        entries.push_back({entry->d_name, kindOf(entry->d_type), static_cast<ino_t>(entry->d_ino)});
      else if (listedAs != nullptr && entry->d_name[1] == '\0')
        *listedAs = static_cast<ino_t>(entry->d_ino);
    }
  }
  // The kernel promises no order, so sorting makes walks repeatable.
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

FileDescriptor openFolder(const std::filesystem::path& folder, std::error_code& ec) {
  // With AT_FDCWD a relative path starts at the current folder.
  return openFolderAt(AT_FDCWD, folder.c_str(), Links::Followed, ec);
}

FileDescriptor openFolderAt(int folderFd, const char* name, Links links, std::error_code& ec) {
  ec.clear();
  FileDescriptor descriptor(::openat(folderFd, name, kFolderFlags | (links == Links::NotFollowed ? O_NOFOLLOW : 0)));
  if (!descriptor.valid()) ec = lastError();
  return descriptor;
}

}  // namespace platform

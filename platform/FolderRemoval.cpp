#include "platform/FolderRemoval.h"

#include "platform/FileDescriptor.h"
#include "platform/FolderListing.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

bool keepFirst(std::error_code& ec, const std::error_code& failure) {
  if (!ec) ec = failure;
  return false;
}

// Removes what the folder open on `folderFd` holds.
bool removeContent(int folderFd, std::error_code& ec) {
  std::vector<FolderEntry> entries;
  std::error_code listed;
  bool whole = listFolder(folderFd, entries, listed) || keepFirst(ec, listed);
  for (const FolderEntry& entry : entries) whole = removeTreeAt(folderFd, entry.name, ec) && whole;
  return whole;
}

}  // namespace

bool removeTreeAt(int folderFd, const std::string& name, std::error_code& ec) {
  // Anything but a folder (a link to one too) goes at once.
  if (::unlinkat(folderFd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR) return keepFirst(ec, lastError());
  std::error_code opened;
  const FileDescriptor folder = openFolderAt(folderFd, name.c_str(), Links::NotFollowed, opened);
  if (!folder.valid()) {
    // Swapped for a link or a file since: that is what goes.
    if (::unlinkat(folderFd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
    return keepFirst(ec, opened);
  }
  bool whole = removeContent(folder.get(), ec);
  if (::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) whole = keepFirst(ec, lastError());
  return whole;
}

}  // namespace platform

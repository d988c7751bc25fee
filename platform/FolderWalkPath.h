#pragma once
// The folders a recursive walk is inside of, from the folder it started in down to the one
// it reads now, known by device and inode. A folder reached through a directory link is the
// folder the link names: a link back into a folder already on the path would make the walk
// read that folder again and again (until the system refuses the path after 40 links).
// Links to folders elsewhere are fine and are walked.

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

class FolderWalkPath {
 public:
  // Goes down into `folder` (links followed). False when `folder` is already on the path
  // (the walk must not descend), or when it cannot be examined (ec set); the path is then
  // unchanged.
  bool enter(const std::filesystem::path& folder, std::error_code& ec);
  // Leaves the folder entered last.
  void leave();
  // How many folders the walk is inside of.
  std::size_t depth() const { return m_folders.size(); }

 private:
  std::vector<std::pair<dev_t, ino_t>> m_folders;
};

}  // namespace platform

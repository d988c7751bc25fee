#pragma once
// The rule every recursive folder walk keeps (the book import, the file-list generator):
// never follow a directory link into a folder that is already on the walk path (the folder
// being walked or one of its ancestors in this walk), so a link back up the tree cannot make
// the walk endless. Folders are told apart by device and inode, so every spelling of a
// folder (through any link) counts as one. Links to folders elsewhere are walked.
// One object per walk; not shared between threads.

#include <filesystem>
#include <sys/types.h>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

class FolderWalkPath {
 public:
  // Goes down into `folder` (links followed). False when `folder` is already on the path
  // (the walk must not descend), or when it cannot be examined (ec set: missing, not a
  // folder, no access); the path is then unchanged.
  bool enter(const std::filesystem::path& folder, std::error_code& ec);
  // The same, for a walk that does not need to know why a folder was not entered.
  bool enter(const std::filesystem::path& folder);
  // Leaves the folder entered last; nothing when the path is empty.
  void leave();
  // How many folders the walk is inside of.
  std::size_t depth() const { return m_folders.size(); }

 private:
  std::vector<std::pair<dev_t, ino_t>> m_folders;
};

// Enters a folder for the length of a scope; `entered()` says whether it may be walked.
class FolderWalkScope {
 public:
  FolderWalkScope(FolderWalkPath& path, const std::filesystem::path& folder)
      : m_path(path), m_entered(path.enter(folder)) {}
  ~FolderWalkScope() {
    if (m_entered) m_path.leave();
  }
  FolderWalkScope(const FolderWalkScope&) = delete;
  FolderWalkScope& operator=(const FolderWalkScope&) = delete;

  bool entered() const { return m_entered; }

 private:
  FolderWalkPath& m_path;
  bool m_entered;
};

}  // namespace platform

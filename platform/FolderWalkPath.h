#pragma once
// The rule every recursive folder walk keeps: never follow a directory link into a folder
// that is already on the walk path (the folder being walked or one of its ancestors in this
// walk), so a link back up the tree cannot make the walk endless. Folders are told apart by
// device and inode, so every spelling of a folder (through any link) counts as one.
// One object per walk; not shared between threads.

#include <filesystem>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace platform {

class FolderWalkPath {
 public:
  // Puts the folder on the walk path and answers true, or answers false (and leaves the
  // path as it was) when the folder is already on it or cannot be examined.
  bool enter(const std::filesystem::path& folder);
  // Takes the folder entered last off the path; nothing when the path is empty.
  void leave();

  std::size_t depth() const { return m_onPath.size(); }

 private:
  std::vector<std::pair<dev_t, ino_t>> m_onPath;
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

#pragma once
// The rule every recursive folder walk keeps (the book import, the file-list generator):
// never follow a directory link into a folder that is already on the walk path (the folder
// being walked or one of its ancestors in this walk), so a link back up the tree cannot make
// the walk endless. Folders are told apart by device and inode, so every spelling of a
// folder (through any link) counts as one. Links to folders elsewhere are walked, unless
// the walk takes each folder once: then a folder already walked (by any spelling) is not
// entered again, so links that meet one folder many times cannot multiply the walk.
// One object per walk; not shared between threads.

#include <filesystem>
#include <set>
#include <sys/types.h>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

class FolderWalkPath {
 public:
  enum class Revisits {
    Allowed,  // a folder left may be entered again through another link
    Refused,  // each folder is entered at most once in the walk
  };
  explicit FolderWalkPath(Revisits revisits = Revisits::Allowed) : m_revisits(revisits) {}

  // Goes down into `folder` (links followed). False when `folder` is already on the path
  // or, with revisits refused, was walked before (the walk must not descend), or when it
  // cannot be examined (ec set: missing, not a folder, no access); the path is then unchanged.
  bool enter(const std::filesystem::path& folder, std::error_code& ec);
  // The same, for a walk that does not need to know why a folder was not entered.
  bool enter(const std::filesystem::path& folder);
  // Leaves the folder entered last; nothing when the path is empty.
  void leave();
  // How many folders the walk is inside of.
  std::size_t depth() const { return m_folders.size(); }

 private:
  using Identity = std::pair<dev_t, ino_t>;
  Revisits m_revisits;
  std::vector<Identity> m_folders;
  std::set<Identity> m_walked;  // every folder entered, when revisits are refused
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

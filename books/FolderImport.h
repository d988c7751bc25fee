#pragma once
// The walk that imports a folder tree as books: every sub-folder becomes a stage named after
// it (when the walk is recursive), every file whose extension the list takes becomes a book
// holding its full path. The chosen folder itself is no stage. Entries are taken in name
// order. The walk adds nothing itself: it asks an ImportTarget, which stores the nodes.
//
// Folder links (symbolic links to folders) are followed only out of the tree: a link that
// leads to the chosen folder, to a folder below it or to a folder that holds it is never
// followed, wherever it lies and whatever the name order, so every folder of the tree becomes
// its own stage with its own paths. Such links are skipped and reported by the link's path.
//
// What it never does besides: descend into a folder it is already inside of, walk one folder
// outside the tree twice (a second way to it is skipped and reported the same way), place the
// content of a folder whose stage was not added anywhere else (it is skipped), store a name
// that is not valid UTF-8 (skipped and reported), or throw. Broken links, pipes, sockets and
// devices are skipped silently.

#include "books/ExtensionList.h"

#include <cstddef>
#include <string>
#include <vector>

namespace books {

class ImportTarget {
 public:
  virtual ~ImportTarget() = default;
  // The id of the new stage or book; 0 when it was not added.
  virtual int AddStage(int parentId, const std::string& name) = 0;
  virtual int AddBook(int parentId, const std::string& filePath) = 0;
  // Asked before each entry, with the folder being read and the number of entries seen so
  // far; false stops the walk (a cancel, a database that gave up).
  virtual bool KeepGoing(const std::string& folder, std::size_t entriesSeen) = 0;
};

// A count of paths and the first few of them, for a message.
struct PathList {
  static constexpr std::size_t kKept = 5;
  std::size_t count = 0;
  std::vector<std::string> first;
  void add(const std::string& path);
};

struct ImportReport {
  std::size_t stages = 0;
  std::size_t books = 0;
  std::size_t entriesSeen = 0;
  // Set when the chosen folder is missing, no folder, or unreadable: nothing was imported.
  std::string folderError;
  PathList unreadable;        // entries that could not be examined or listed
  PathList notAdded;          // stages and books the target did not add
  PathList badNames;          // names that are not valid UTF-8
  PathList linksNotFollowed;  // folder links into the tree, and second ways to a folder outside it
  bool stopped = false;       // KeepGoing answered false

  // Whether anything is worth telling beyond the counts.
  bool hasProblems() const;
};

// Imports `folder` (relative to the current folder; "" names none) below `parentId`.
ImportReport importFolder(const std::string& folder, bool recursive, int parentId, const ExtensionList& extensions,
                          ImportTarget& target);

}  // namespace books

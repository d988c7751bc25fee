#pragma once
// The walk that imports a folder tree as books: every sub-folder becomes a stage named after
// it (when the walk is recursive), every file whose extension the list takes becomes a book
// holding its full path. The chosen folder itself is no stage. Entries are taken in name
// order. The walk adds nothing itself: it asks an ImportTarget, which stores the nodes.
//
// Folders and books are told apart by identity (device and inode), whatever names lead to
// them: each is imported once (but a file with two hard links in the folders reached by
// their own names is imported at both). Folders and files reached by their own names are walked
// first; second names (symbolic links, mount points such as bind mounts of folders, names swapped
// for links during the walk) are followed after them, so a folder of the tree keeps its own
// stage and paths whatever the name order. A second name that leads to a folder or book
// imported already, or to a folder that holds the chosen one, is skipped and reported by its
// path; one that leads elsewhere is imported under its own name. The walk goes down by
// descriptor, and decides by what it opened, so a name that has become a link since its
// folder was listed is followed only as a second name.
//
// What it never does besides: place the content of a folder whose stage was not added
// anywhere else (it is skipped), store a name that is not valid UTF-8 (skipped and reported),
// or throw. Broken links, pipes, sockets and devices are skipped silently.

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
  PathList unreadable;    // entries that could not be examined or listed
  PathList notAdded;      // stages and books the target did not add
  PathList badNames;      // names that are not valid UTF-8
  PathList reachedAgain;  // second names of a folder or book imported already, or of a folder holding the tree
  bool stopped = false;   // KeepGoing answered false

  // Whether anything is worth telling beyond the counts.
  bool hasProblems() const;
};

// Imports `folder` (relative to the current folder; "" names none) below `parentId`.
ImportReport importFolder(const std::string& folder, bool recursive, int parentId, const ExtensionList& extensions,
                          ImportTarget& target);

}  // namespace books

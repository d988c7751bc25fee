#include "books/FolderImport.h"

#include "platform/FileStatus.h"
#include "platform/FolderListing.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace books {

namespace fs = std::filesystem;

void PathList::add(const std::string& path) {
  ++count;
  if (first.size() < kKept) first.push_back(path);
}

bool ImportReport::hasProblems() const {
  return !folderError.empty() || unreadable.count || notAdded.count || badNames.count || reachedAgain.count;
}

namespace {

using Kind = platform::FolderEntry::Kind;
using platform::FileDescriptor;
using platform::FileIdentity;
using platform::FileStatus;
using platform::Links;

// What the import has taken, by identity (device and inode), so that no folder or book is
// imported twice whatever names lead to it, and the folders that hold the chosen one, which
// would file the tree inside itself.
class ImportedTree {
 public:
  // Takes the chosen folder, open on `root`, and finds its holders by going up through "..".
  bool locate(int root, const FileIdentity& rootIdentity, std::error_code& ec) {
    m_folders.insert(rootIdentity);
    FileDescriptor folder;
    for (FileIdentity below = rootIdentity;;) {
      folder = platform::openFolderAt(folder.valid() ? folder.get() : root, "..", Links::NotFollowed, ec);
      FileStatus status;
      if (!folder.valid() || !platform::fileStatusOf(folder.get(), status, ec)) return false;
      if (status.identity == below) return true;  // the root of the file system is its own parent
      m_holders.insert(status.identity);
      below = status.identity;
    }
  }

  // False when the folder was taken already or holds the tree; it is taken when true.
  bool takeFolder(const FileIdentity& folder) {
    return m_holders.count(folder) == 0 && m_folders.insert(folder).second;
  }

  // The books of the folders reached by their own names are only gathered, with no lookup per
  // book: every one of them is imported (two hard links of one file among them too).
  void gatherOwnBook(const FileIdentity& book) { m_ownBooks.push_back(book); }
  void endOwnBooks() { std::sort(m_ownBooks.begin(), m_ownBooks.end()); }
  // For a book reached through a second name: false when it was imported already.
  bool takeReachedBook(const FileIdentity& book) {
    return !std::binary_search(m_ownBooks.begin(), m_ownBooks.end(), book) && m_reachedBooks.insert(book).second;
  }

 private:
  using Set = std::unordered_set<FileIdentity, platform::FileIdentityHash>;
  Set m_holders;
  Set m_folders;
  std::vector<FileIdentity> m_ownBooks;
  Set m_reachedBooks;
};

// A folder being walked: its descriptor, its status, and the stage its content goes under.
struct OpenFolder {
  FileDescriptor descriptor;
  FileStatus status;
  int stageId = 0;
  // Whether the listing gives each entry's own inode number (it gave the folder's own), so
  // a file's identity costs no status call.
  bool inodesListed = false;
};

// A folder whose entries are being taken. The walk goes down into a sub-folder by adding a
// level, not by a call, so a tree nested as deep as the system lets folders nest takes no
// more stack than a flat one; and the folders on the way down share one path text, so the
// memory of their paths grows with the depth, not with its square.
struct Level {
  OpenFolder folder;
  std::size_t pathLength = 0;  // the folder's path is the walk's path text up to here
  std::vector<platform::FolderEntry> entries;
  std::size_t next = 0;
};

// An entry that may be a second name of a folder or book (a link, a mount point, or a name
// that changed since its folder was listed). It is followed only after every folder reached
// by its own name was walked, so what it leads to keeps its own place when it lies in the
// tree, and is reached through it when it lies elsewhere.
struct SecondName {
  std::string folder;  // with a '/' at its end
  FileIdentity folderIdentity;
  std::string name;
  int parentId = 0;
};

class Walk {
 public:
  Walk(bool recursive, const ExtensionList& extensions, ImportTarget& target, ImportReport& report)
      : m_recursive(recursive), m_extensions(extensions), m_target(target), m_report(report) {}

  // The chosen folder: its errors are the import's.
  void run(const fs::path& chosen, int parentId) {
    std::error_code ec;
    Level root{{platform::openFolder(chosen, ec), {}, parentId}, 0, {}};
    if (!root.folder.descriptor.valid() ||
        !platform::fileStatusOf(root.folder.descriptor.get(), root.folder.status, ec) ||
        !m_tree.locate(root.folder.descriptor.get(), root.folder.status.identity, ec) ||
        !list(root.folder, root.entries, ec)) {
      m_report.folderError = chosen.string() + ": " + ec.message();
      return;
    }
    m_path = chosen.native();
    root.pathLength = m_path.size();
    m_levels.push_back(std::move(root));
    walkLevels();
    m_tree.endOwnBooks();
    m_followingSecondNames = true;
    // Each followed name may add more; the list grows while it is read.
    for (std::size_t i = 0; i < m_secondNames.size() && !m_report.stopped; ++i) {
      follow(m_secondNames[i]);
      walkLevels();
    }
  }

 private:
  // Takes the entries of the deepest level until every level is done; entering a sub-folder
  // adds a level below. Entries keep the type the listing gave, so other files cost nothing
  // beyond their name.
  void walkLevels() {
    while (!m_levels.empty()) {
      // A deque keeps this level where it is while levels are added below it.
      Level& level = m_levels.back();
      if (level.next == level.entries.size()) {
        m_levels.pop_back();
        continue;
      }
      m_path.resize(level.pathLength);
      if (!keepGoing(m_path)) {
        m_levels.clear();
        return;
      }
      const platform::FolderEntry& entry = level.entries[level.next++];
      ++m_report.entriesSeen;
      try {
        handleEntry(level.folder, entry, entry.kind);
      } catch (const std::exception&) {
        m_path.resize(level.pathLength);
        m_report.unreadable.add(entryPath(entry.name));
      }
    }
  }

  // The folder whose path is the path text now: its stage is there, and a level of its own
  // takes its entries.
  void enterLevel(OpenFolder folder) {
    Level level{std::move(folder), m_path.size(), {}};
    std::error_code ec;
    // The stage stays, empty: the folder exists, only its content could not be read.
    if (!list(level.folder, level.entries, ec)) m_report.unreadable.add(m_path);
    m_levels.push_back(std::move(level));
  }

  static bool list(OpenFolder& folder, std::vector<platform::FolderEntry>& entries, std::error_code& ec) {
    ino_t listedAs = 0;
    if (!platform::listFolder(folder.descriptor.get(), entries, ec, &listedAs)) return false;
    folder.inodesListed = listedAs == folder.status.identity.inode;
    return true;
  }

  // The path text of the folder being read, as the start of its entries' paths.
  std::string folderPrefix() const { return m_path.back() == '/' ? m_path : m_path + '/'; }
  std::string entryPath(const std::string& name) const { return folderPrefix() + name; }

  bool keepGoing(const std::string& folder) {
    if (!m_report.stopped && !m_target.KeepGoing(folder, m_report.entriesSeen)) m_report.stopped = true;
    return !m_report.stopped;
  }

  void handleEntry(const OpenFolder& folder, const platform::FolderEntry& entry, Kind kind) {
    const std::string& name = entry.name;
    if (!platform::isValidUtf8(name)) {
      m_report.badNames.add(entryPath(name));
      return;
    }
    switch (kind) {
      case Kind::Folder:
        if (m_recursive) enterSubFolder(folder, name);
        return;
      case Kind::RegularFile:
        if (m_extensions.matches(name)) addOwnBook(folder, entry);
        return;
      case Kind::Link:
        if (m_recursive || m_extensions.matches(name)) laterFollow(folder, name);
        return;
      case Kind::Unknown: {
        FileStatus status;
        std::error_code ec;
        if (!platform::fileStatusAt(folder.descriptor.get(), name.c_str(), Links::NotFollowed, status, ec))
          skip(entryPath(name), ec);
        else
          handleEntry(folder, entry, status.kind);
        return;
      }
      case Kind::Other:
        return;
    }
  }

  // A folder by its own name: opened without following a link, so a name swapped for one
  // since the listing is followed only as a second name is.
  void enterSubFolder(const OpenFolder& folder, const std::string& name) {
    std::error_code ec;
    OpenFolder sub{platform::openFolderAt(folder.descriptor.get(), name.c_str(), Links::NotFollowed, ec), {}, 0};
    if (!sub.descriptor.valid()) {
      // A folder gone since the listing is reported: its stage cannot be made.
      if (ec == std::errc::too_many_symbolic_link_levels || ec == std::errc::not_a_directory)
        laterFollow(folder, name);
      else
        m_report.unreadable.add(entryPath(name));
      return;
    }
    if (!platform::fileStatusOf(sub.descriptor.get(), sub.status, ec)) return skip(entryPath(name), ec);
    if (sub.status.mount != folder.status.mount) return laterFollow(folder, name);
    const int parentId = folder.stageId;
    m_path = entryPath(name);
    importFolder(std::move(sub), name, parentId);
  }

  void addOwnBook(const OpenFolder& folder, const platform::FolderEntry& entry) {
    const std::string& name = entry.name;
    // A file of the folder's own file system: the listing says which one it is.
    if (folder.inodesListed)
      return importBook({folder.status.identity.device, entry.inode}, entryPath(name), folder.stageId);
    FileStatus status;
    std::error_code ec;
    if (!platform::fileStatusAt(folder.descriptor.get(), name.c_str(), Links::NotFollowed, status, ec))
      return skip(entryPath(name), ec);
    if (status.kind == Kind::Link || status.mount != folder.status.mount) return laterFollow(folder, name);
    if (status.kind == Kind::RegularFile) importBook(status.identity, entryPath(name), folder.stageId);
  }

  void laterFollow(const OpenFolder& folder, const std::string& name) {
    m_secondNames.push_back({folderPrefix(), folder.status.identity, name, folder.stageId});
  }

  // Follows a second name from its folder, opened again and checked to be the one listed.
  void follow(const SecondName& second) {
    const std::string path = second.folder + second.name;
    if (!keepGoing(second.folder)) return;
    std::error_code ec;
    OpenFolder parent{platform::openFolder(second.folder, ec), {}, second.parentId};
    if (!parent.descriptor.valid() || !platform::fileStatusOf(parent.descriptor.get(), parent.status, ec) ||
        parent.status.identity != second.folderIdentity)
      return m_report.unreadable.add(path);
    FileStatus status;
    if (!platform::fileStatusAt(parent.descriptor.get(), second.name.c_str(), Links::Followed, status, ec))
      return skip(path, ec);
    if (status.kind == Kind::RegularFile && m_extensions.matches(second.name))
      importBook(status.identity, path, second.parentId);
    else if (status.kind == Kind::Folder && m_recursive)
      followFolder(parent, path, second.name);
  }

  void followFolder(const OpenFolder& parent, const std::string& path, const std::string& name) {
    std::error_code ec;
    OpenFolder sub{platform::openFolderAt(parent.descriptor.get(), name.c_str(), Links::Followed, ec), {}, 0};
    if (!sub.descriptor.valid() || !platform::fileStatusOf(sub.descriptor.get(), sub.status, ec)) return skip(path, ec);
    m_path = path;
    importFolder(std::move(sub), name, parent.stageId);
  }

  // Decided by what `folder.descriptor` is open on, the folder the walk then lists; its
  // path is the path text now.
  void importFolder(OpenFolder folder, const std::string& name, int parentId) {
    if (!m_tree.takeFolder(folder.status.identity)) return m_report.reachedAgain.add(m_path);
    folder.stageId = m_target.AddStage(parentId, name);
    if (folder.stageId == 0) return m_report.notAdded.add(m_path);
    ++m_report.stages;
    enterLevel(std::move(folder));
  }

  void importBook(const FileIdentity& identity, const std::string& path, int parentId) {
    if (!m_followingSecondNames)
      m_tree.gatherOwnBook(identity);
    else if (!m_tree.takeReachedBook(identity))
      return m_report.reachedAgain.add(path);
    if (m_target.AddBook(parentId, path) == 0)
      m_report.notAdded.add(path);
    else
      ++m_report.books;
  }

  // An entry gone meanwhile, or a link that leads nowhere, is skipped like any other entry
  // that is no book; one that cannot be examined is reported.
  void skip(const std::string& path, const std::error_code& ec) {
    if (ec != std::errc::no_such_file_or_directory) m_report.unreadable.add(path);
  }

  bool m_recursive;
  const ExtensionList& m_extensions;
  ImportTarget& m_target;
  ImportReport& m_report;
  ImportedTree m_tree;
  std::deque<Level> m_levels;
  std::string m_path;  // of the folder being read, or of the one being entered
  std::vector<SecondName> m_secondNames;
  bool m_followingSecondNames = false;
};

}  // namespace

ImportReport importFolder(const std::string& folder, bool recursive, int parentId, const ExtensionList& extensions,
                          ImportTarget& target) {
  ImportReport report;
  try {
    if (folder.empty()) {
      report.folderError = "No folder was given.";
      return report;
    }
    std::error_code ec;
    const fs::path full = fs::absolute(folder, ec).lexically_normal();
    if (ec) {
      report.folderError = folder + ": " + ec.message();
      return report;
    }
    Walk(recursive, extensions, target, report).run(full, parentId);
  } catch (const std::exception& error) {
    // Only running out of memory gets here; what was added so far stays consistent.
    report.folderError = folder + ": " + error.what();
  }
  return report;
}

}  // namespace books

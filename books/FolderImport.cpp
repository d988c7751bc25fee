#include "books/FolderImport.h"

#include "platform/FolderListing.h"
#include "platform/FolderWalkPath.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace books {

namespace fs = std::filesystem;

void PathList::add(const std::string& path) {
  ++count;
  if (first.size() < kKept) first.push_back(path);
}

bool ImportReport::hasProblems() const {
  return !folderError.empty() || unreadable.count || notAdded.count || badNames.count || linksNotFollowed.count;
}

namespace {

using Kind = platform::FolderEntry::Kind;

Kind kindOf(mode_t mode) { return S_ISDIR(mode) ? Kind::Folder : S_ISREG(mode) ? Kind::RegularFile : Kind::Other; }

// The chosen folder as the system knows it (device and inode, so every spelling of a folder
// counts as one), and the folders that hold it. A folder link that leads to the chosen folder,
// to a folder below it or to one that holds it would file part of the tree a second time
// under the link's name, or in place of its own: such links are never followed, so every
// folder of the tree is imported at its own place whatever order the walk meets them in.
class ImportedTree {
 public:
  // False, with ec set, when the chosen folder's real place cannot be found.
  bool locate(const fs::path& folder, std::error_code& ec) {
    const fs::path real = fs::canonical(folder, ec);
    if (ec) return false;
    for (fs::path holder = real;; holder = holder.parent_path()) {
      Identity identity;
      if (identify(holder, identity, ec)) m_rootAndHolders.insert(identity);
      if (ec) return false;
      if (holder == real) m_root = identity;
      if (holder == holder.parent_path()) return true;
    }
  }

  // Whether the folder `link` leads to lies in the tree or holds it; false with ec set when
  // its real place cannot be found. Costs one status call per folder above the target.
  bool reachedBy(const std::string& link, std::error_code& ec) const {
    const fs::path target = fs::canonical(link, ec);
    if (ec) return false;
    Identity identity;
    if (!identify(target, identity, ec)) return false;
    if (m_rootAndHolders.count(identity) != 0) return true;
    // A path without links: each folder above it in the text is one that holds it.
    for (fs::path holder = target; holder.has_relative_path();) {
      holder = holder.parent_path();
      if (!identify(holder, identity, ec)) return false;
      if (identity == m_root) return true;
    }
    return false;
  }

 private:
  using Identity = std::pair<dev_t, ino_t>;

  static bool identify(const fs::path& folder, Identity& identity, std::error_code& ec) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
      ec.assign(errno, std::generic_category());
      return false;
    }
    identity = Identity(status.st_dev, status.st_ino);
    return true;
  }

  Identity m_root{};
  std::set<Identity> m_rootAndHolders;
};

class Walk {
 public:
  Walk(bool recursive, const ExtensionList& extensions, ImportTarget& target, ImportReport& report)
      : m_recursive(recursive), m_extensions(extensions), m_target(target), m_report(report) {}

  // The chosen folder: its errors are the import's.
  void start(const fs::path& folder, int parentId) {
    std::error_code ec;
    if (!m_path.enter(folder, ec)) {
      m_report.folderError = folder.string() + ": " + (ec ? ec.message() : "not a folder");
      return;
    }
    std::vector<platform::FolderEntry> entries;
    if (!m_tree.locate(folder, ec) || !platform::listFolder(folder, entries, ec)) {
      m_report.folderError = folder.string() + ": " + ec.message();
      return;
    }
    walkEntries(folder.native(), entries, parentId);
  }

 private:
  void walkFolder(const std::string& folder, int parentId) {
    std::vector<platform::FolderEntry> entries;
    std::error_code ec;
    // The stage stays, empty: the folder exists, only its content could not be read.
    if (!platform::listFolder(folder, entries, ec)) m_report.unreadable.add(folder);
    walkEntries(folder, entries, parentId);
  }

  // Entries keep the type the listing gave, so only links cost a status call.
  void walkEntries(const std::string& folder, const std::vector<platform::FolderEntry>& entries, int parentId) {
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    std::string path = prefix;  // one buffer for every entry's path: no allocation per entry
    for (const platform::FolderEntry& entry : entries) {
      if (m_report.stopped) return;
      if (!m_target.KeepGoing(folder, m_report.entriesSeen)) {
        m_report.stopped = true;
        return;
      }
      ++m_report.entriesSeen;
      path.resize(prefix.size());
      path += entry.name;
      try {
        handleEntry(path, entry, parentId);
      } catch (const std::exception&) {
        m_report.unreadable.add(path);
      }
    }
  }

  void handleEntry(const std::string& path, const platform::FolderEntry& entry, int parentId) {
    if (!platform::isValidUtf8(entry.name)) {
      m_report.badNames.add(path);
      return;
    }
    Kind kind = entry.kind;
    bool link = kind == Kind::Link;
    if (!resolve(path, kind, link)) return;
    if (kind == Kind::Folder) {
      if (m_recursive && !(link && leadsIntoTree(path))) importSubFolder(path, entry.name, parentId);
    } else if (kind == Kind::RegularFile && m_extensions.matches(entry.name)) {
      if (m_target.AddBook(parentId, path) == 0)
        m_report.notAdded.add(path);
      else
        ++m_report.books;
    }
  }

  // Turns a kind the listing could not give (a link, or no type at all) into what the entry
  // leads to, and says whether it is a link. False when the entry is to be skipped: a broken
  // link or an entry gone meanwhile is skipped like any other entry that is no book.
  bool resolve(const std::string& path, Kind& kind, bool& link) {
    struct stat status {};
    if (kind == Kind::Unknown) {
      if (::lstat(path.c_str(), &status) != 0) return skip(path);
      link = S_ISLNK(status.st_mode);
      if (!link) kind = kindOf(status.st_mode);
    }
    if (!link) return true;
    // What a link leads to counts, as for the chosen folder.
    if (::stat(path.c_str(), &status) != 0) return skip(path);
    kind = kindOf(status.st_mode);
    return true;
  }

  bool skip(const std::string& path) {
    if (errno != ENOENT) m_report.unreadable.add(path);
    return false;
  }

  // Whether the folder link at `path` is one the walk must not follow; reported when so.
  bool leadsIntoTree(const std::string& path) {
    std::error_code ec;
    const bool into = m_tree.reachedBy(path, ec);
    if (ec)
      m_report.unreadable.add(path);
    else if (into)
      m_report.linksNotFollowed.add(path);
    return into || ec;
  }

  void importSubFolder(const std::string& folder, const std::string& name, int parentId) {
    std::error_code ec;
    if (!m_path.enter(folder, ec)) {
      if (ec)
        m_report.unreadable.add(folder);
      else
        m_report.linksNotFollowed.add(folder);
      return;
    }
    const int stageId = m_target.AddStage(parentId, name);
    if (stageId == 0) {
      m_report.notAdded.add(folder);
    } else {
      ++m_report.stages;
      walkFolder(folder, stageId);
    }
    m_path.leave();
  }

  bool m_recursive;
  const ExtensionList& m_extensions;
  ImportTarget& m_target;
  ImportReport& m_report;
  ImportedTree m_tree;
  // Links can reach one folder many times (a chain of folders each linking twice to the next
  // doubles the walk at every level): each folder becomes one stage, once.
  platform::FolderWalkPath m_path{platform::FolderWalkPath::Revisits::Refused};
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
    Walk(recursive, extensions, target, report).start(full, parentId);
  } catch (const std::exception& error) {
    // Only running out of memory gets here; what was added so far stays consistent.
    report.folderError = folder + ": " + error.what();
  }
  return report;
}

}  // namespace books

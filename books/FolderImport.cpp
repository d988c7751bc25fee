#include "books/FolderImport.h"

#include "platform/FolderListing.h"
#include "platform/FolderWalkPath.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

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
    if (!platform::listFolder(folder, entries, ec)) {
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
    using Kind = platform::FolderEntry::Kind;
    Kind kind = entry.kind;
    if (kind == Kind::Link || kind == Kind::Unknown) {
      // What a link leads to counts, as for the chosen folder.
      struct stat status {};
      if (::stat(path.c_str(), &status) != 0) {
        // A broken link, or gone meanwhile: skipped like any other entry that is no book.
        if (errno != ENOENT) m_report.unreadable.add(path);
        return;
      }
      kind = S_ISDIR(status.st_mode) ? Kind::Folder : S_ISREG(status.st_mode) ? Kind::RegularFile : Kind::Other;
    }
    if (kind == Kind::Folder) {
      if (m_recursive) importSubFolder(path, entry.name, parentId);
    } else if (kind == Kind::RegularFile && m_extensions.matches(entry.name)) {
      if (m_target.AddBook(parentId, path) == 0)
        m_report.notAdded.add(path);
      else
        ++m_report.books;
    }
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

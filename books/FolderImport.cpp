#include "books/FolderImport.h"

#include "platform/FolderWalkPath.h"

#include <QStringDecoder>

#include <algorithm>
#include <exception>
#include <filesystem>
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

bool isValidUtf8(const std::string& text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  return !decoder.hasError();
}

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
    std::vector<fs::directory_entry> entries;
    if (!list(folder, entries, ec)) {
      m_report.folderError = folder.string() + ": " + ec.message();
      return;
    }
    walkEntries(folder, entries, parentId);
  }

 private:
  // The folder's entries in name order; false when it cannot be listed.
  // Entries keep the type the listing gave, so only links cost a status call.
  static bool list(const fs::path& folder, std::vector<fs::directory_entry>& entries, std::error_code& ec) {
    fs::directory_iterator it(folder, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
      entries.push_back(*it);
      it.increment(ec);
    }
    if (ec) return false;
    // All entries share the folder, so the whole paths sort as the names do.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
      return a.path().native() < b.path().native();
    });
    return true;
  }

  void walkFolder(const fs::path& folder, int parentId) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // The stage stays, empty: the folder exists, only its content could not be read.
    if (!list(folder, entries, ec)) m_report.unreadable.add(folder.string());
    walkEntries(folder, entries, parentId);
  }

  void walkEntries(const fs::path& folder, const std::vector<fs::directory_entry>& entries, int parentId) {
    for (const fs::directory_entry& entry : entries) {
      if (m_report.stopped) return;
      if (!m_target.KeepGoing(folder.string(), m_report.entriesSeen)) {
        m_report.stopped = true;
        return;
      }
      ++m_report.entriesSeen;
      try {
        handleEntry(entry, parentId);
      } catch (const std::exception&) {
        m_report.unreadable.add(entry.path().string());
      }
    }
  }

  void handleEntry(const fs::directory_entry& listed, int parentId) {
    const fs::path& entry = listed.path();
    const std::string name = entry.filename().string();
    if (!isValidUtf8(name)) {
      m_report.badNames.add(entry.string());
      return;
    }
    // The entry's own tests use the type the listing gave, and follow links.
    std::error_code ec;
    const bool directory = listed.is_directory(ec);
    const bool regular = !ec && !directory && listed.is_regular_file(ec);
    if (ec == std::errc::no_such_file_or_directory) return;  // a broken link, or gone meanwhile
    if (ec) {
      m_report.unreadable.add(entry.string());
      return;
    }
    if (directory) {
      if (m_recursive) importSubFolder(entry, name, parentId);
    } else if (regular && m_extensions.matches(name)) {
      if (m_target.AddBook(parentId, entry.string()) == 0)
        m_report.notAdded.add(entry.string());
      else
        ++m_report.books;
    }
  }

  void importSubFolder(const fs::path& folder, const std::string& name, int parentId) {
    std::error_code ec;
    if (!m_path.enter(folder, ec)) {
      if (ec)
        m_report.unreadable.add(folder.string());
      else
        m_report.linksNotFollowed.add(folder.string());
      return;
    }
    const int stageId = m_target.AddStage(parentId, name);
    if (stageId == 0) {
      m_report.notAdded.add(folder.string());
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

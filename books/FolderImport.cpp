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
    std::vector<fs::path> entries;
    if (!list(folder, entries, ec)) {
      m_report.folderError = folder.string() + ": " + ec.message();
      return;
    }
    walkEntries(folder, entries, parentId);
  }

 private:
  // The folder's entries in name order; false when it cannot be listed.
  static bool list(const fs::path& folder, std::vector<fs::path>& entries, std::error_code& ec) {
    fs::directory_iterator it(folder, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
      entries.push_back(it->path());
      it.increment(ec);
    }
    if (ec) return false;
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
    return true;
  }

  void walkFolder(const fs::path& folder, int parentId) {
    std::vector<fs::path> entries;
    std::error_code ec;
    // The stage stays, empty: the folder exists, only its content could not be read.
    if (!list(folder, entries, ec)) m_report.unreadable.add(folder.string());
    walkEntries(folder, entries, parentId);
  }

  void walkEntries(const fs::path& folder, const std::vector<fs::path>& entries, int parentId) {
    for (const fs::path& entry : entries) {
      if (m_report.stopped) return;
      if (!m_target.KeepGoing(folder.string(), m_report.entriesSeen)) {
        m_report.stopped = true;
        return;
      }
      ++m_report.entriesSeen;
      try {
        handleEntry(entry, parentId);
      } catch (const std::exception&) {
        m_report.unreadable.add(entry.string());
      }
    }
  }

  void handleEntry(const fs::path& entry, int parentId) {
    const std::string name = entry.filename().string();
    if (!isValidUtf8(name)) {
      m_report.badNames.add(entry.string());
      return;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(entry, ec);  // links followed
    if (status.type() == fs::file_type::not_found) return;  // a broken link, or gone meanwhile
    if (ec) {
      m_report.unreadable.add(entry.string());
      return;
    }
    if (fs::is_directory(status)) {
      if (m_recursive) importSubFolder(entry, name, parentId);
    } else if (fs::is_regular_file(status) && m_extensions.matches(name)) {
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
  platform::FolderWalkPath m_path;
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

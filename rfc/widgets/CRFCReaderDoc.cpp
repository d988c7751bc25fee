#include "rfc/widgets/CRFCReaderDoc.h"

#include "framework/MessageService.h"
#include "platform/WorkerThreads.h"
#include "resources/ResourceIds.h"
#include "rfc/TextDecoding.h"

#include <algorithm>
#include <exception>
#include <future>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// An index the engine could not finish is shown as far as it got, after a warning.
void warnAboutIndex(const std::string& message) {
  framework::MessageService::show(QString::fromStdString(message), QMessageBox::Ok, framework::MessageIcon::Warning);
}

// The whole file decoded into `text`, in one pass as it is read; false when it cannot be
// read or is too large to hold. The text is sized once from the file's size and only
// grows if the file does meanwhile.
bool readText(const QString& path, QString& text) {
  const auto room = [&text](std::size_t units) {
    const auto needed = static_cast<qsizetype>(units);
    if (needed > text.size()) text.resize(std::max(needed, text.size() + text.size() / 2));
    return reinterpret_cast<char16_t*>(text.data());
  };
  std::error_code error;
  std::optional<std::size_t> units;
  try {
    units = rfc::decodeUtf8File(path.toStdString(), room, error);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!units) return false;
  text.resize(static_cast<qsizetype>(*units));
  return true;
}

// Collects what an index builder reports on another thread, to be shown on this one.
rfc::IndexErrorReporter collectInto(std::vector<std::string>& messages) {
  return [&messages](const std::string& message) { messages.push_back(message); };
}

// Runs a job on a thread of its own, or at the first wait where no thread can be had.
template <class Job>
auto startJob(Job job) {
  if (auto started = platform::tryStartThread([&job] { return std::async(std::launch::async, job); }))
    return std::move(*started);
  return std::async(std::launch::deferred, job);
}

}  // namespace

bool CRFCReaderDoc::onOpenDocument(const QString& path) {
  // Read and decoded here, so that a file that cannot be read or held fails the open.
  QString text;
  if (!readText(path, text)) {
    framework::MessageService::showString(res::AFX_IDP_FAILED_TO_OPEN_DOC, QMessageBox::Ok,
                                          framework::MessageIcon::Error);
    return false;
  }
  // The indexes are built over the same text the view is handed (shared, only read),
  // not over a copy of their own.
  m_text = text;
  m_indexes = startJob([text]() mutable {
    Indexes built;
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.constData()),
                                    static_cast<std::size_t>(text.size()));
    built.sections = rfc::buildSectionIndex(units, collectInto(built.warnings));
    built.pages = rfc::buildPageIndex(units, collectInto(built.warnings));
    text = QString();  // the view may be the last to hold the text
    return built;
  });
  return true;
}

bool CRFCReaderDoc::onSaveDocument(const QString&) { return true; }

QString CRFCReaderDoc::TakeText() { return std::exchange(m_text, QString()); }

const rfc::SectionIndex& CRFCReaderDoc::GetSections() {
  FinishIndexes();
  return m_sections;
}

const rfc::PageIndex& CRFCReaderDoc::GetPages() {
  FinishIndexes();
  return m_pages;
}

void CRFCReaderDoc::FinishIndexes() {
  if (!m_indexes.valid()) return;
  Indexes built;
  try {
    built = m_indexes.get();
  } catch (const std::exception& error) {
    // The builders report what stops them; what is left (memory running out while one
    // records its warning) leaves the text shown without indexes, after a warning.
    warnAboutIndex(error.what());
    return;
  }
  m_sections = std::move(built.sections);
  m_pages = std::move(built.pages);
  for (const std::string& message : built.warnings) warnAboutIndex(message);
}

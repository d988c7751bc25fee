#include "rfc/widgets/CRFCReaderDoc.h"

#include "framework/MessageService.h"
#include "platform/AtomicFile.h"
#include "platform/WorkerThreads.h"
#include "resources/ResourceIds.h"
#include "rfc/TextDecoding.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// An index the engine could not finish is shown as far as it got, after a warning.
void warnAboutIndex(const std::string& message) {
  framework::MessageService::show(QString::fromStdString(message), QMessageBox::Ok, framework::MessageIcon::Warning);
}

// The whole file; false when it cannot be read. The string is sized once from the
// file's size, so that reading does not grow it step by step.
bool readBytes(const QString& path, std::string& bytes) {
  const std::filesystem::path file = path.toStdString();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error) bytes.reserve(static_cast<std::size_t>(size));
  return platform::readWholeFile(file, bytes, error);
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
  // The file is read here and the room for the decoded text taken, so that a file too
  // large to hold fails the open; the decoding itself is left to the jobs.
  auto bytes = std::make_shared<std::string>();
  auto text = std::make_shared<QString>();
  bool read = false;
  try {
    read = readBytes(path, *bytes);
    if (read) *text = QString(static_cast<qsizetype>(bytes->size()), Qt::Uninitialized);
  } catch (const std::bad_alloc&) {
    read = false;  // a file too large to hold: the standard open failure
  }
  if (!read) {
    framework::MessageService::showString(res::AFX_IDP_FAILED_TO_OPEN_DOC, QMessageBox::Ok,
                                          framework::MessageIcon::Error);
    return false;
  }
  // The text is decoded once, straight into the UTF-16 the view shows, and the indexes
  // are built over that same text (shared, only read) rather than a copy of their own.
  std::shared_future<QString> decoded =
      startJob([bytes, text]() mutable {
        text->resize(static_cast<qsizetype>(rfc::decodeUtf8(*bytes, reinterpret_cast<char16_t*>(text->data()))));
        bytes.reset();
        return std::move(*text);
      }).share();
  m_text = decoded;
  m_indexes = startJob([decoded]() mutable {
    Indexes built;
    {
      const QString& text = decoded.get();
      const std::u16string_view units(reinterpret_cast<const char16_t*>(text.constData()),
                                      static_cast<std::size_t>(text.size()));
      built.sections = rfc::buildSectionIndex(units, collectInto(built.warnings));
      built.pages = rfc::buildPageIndex(units, collectInto(built.warnings));
    }
    decoded = {};  // the view may be the last to hold the text
    return built;
  });
  return true;
}

bool CRFCReaderDoc::onSaveDocument(const QString&) { return true; }

QString CRFCReaderDoc::TakeText() {
  if (!m_text.valid()) return QString();
  QString text = m_text.get();
  m_text = {};
  return text;
}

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

#include "rfc/widgets/CRFCReaderDoc.h"

#include "framework/MessageService.h"
#include "platform/AtomicFile.h"
#include "resources/ResourceIds.h"
#include "rfc/TextDecoding.h"

#include <cstdint>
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

// The decoded text in the view's UTF-16, written straight into the string (the
// library's general conversion passes each character through a codec, a large share of
// opening a long RFC). Almost every RFC is all in the BMP, one unit per character; a
// text with a character beyond it takes the general conversion.
QString toUtf16(const std::wstring& text) {
  QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(result.data());
  const wchar_t* in = text.data();
  std::uint32_t highBits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    highBits |= static_cast<std::uint32_t>(in[i]) >> 16;
    out[i] = static_cast<char16_t>(in[i]);
  }
  return highBits == 0 ? result : QString::fromStdWString(text);
}

// The whole file, decoded; false when it cannot be read. The string is sized once from
// the file's size, so that reading does not grow it step by step.
bool readText(const QString& path, std::wstring& text) {
  const std::filesystem::path file = path.toStdString();
  std::string bytes;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error) bytes.reserve(static_cast<std::size_t>(size));
  if (!platform::readWholeFile(file, bytes, error)) return false;
  text = rfc::decodeUtf8(bytes);
  return true;
}

// Collects what an index builder reports on another thread, to be shown on this one.
rfc::IndexErrorReporter collectInto(std::vector<std::string>& messages) {
  return [&messages](const std::string& message) { messages.push_back(message); };
}

// Runs a job on a thread of its own, or at the first wait where no thread can be had.
template <class Job>
auto startJob(Job job) {
  try {
    return std::async(std::launch::async, job);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, job);
  }
}

}  // namespace

bool CRFCReaderDoc::onOpenDocument(const QString& path) {
  std::shared_ptr<std::wstring> text;
  try {
    auto decoded = std::make_shared<std::wstring>();
    if (readText(path, *decoded)) text = std::move(decoded);
  } catch (const std::bad_alloc&) {
    text.reset();  // a file too large to hold: the standard open failure
  }
  if (!text) {
    framework::MessageService::showString(res::AFX_IDP_FAILED_TO_OPEN_DOC, QMessageBox::Ok,
                                          framework::MessageIcon::Error);
    return false;
  }
  // Each job lets go of the decoded text when done; the last one frees it.
  m_text = startJob([text]() mutable {
    QString converted = toUtf16(*text);
    text.reset();
    return converted;
  });
  m_indexes = startJob([text]() mutable {
    Indexes built;
    built.sections = rfc::buildSectionIndex(*text, collectInto(built.warnings));
    built.pages = rfc::buildPageIndex(*text, collectInto(built.warnings));
    text.reset();
    return built;
  });
  return true;
}

bool CRFCReaderDoc::onSaveDocument(const QString&) { return true; }

QString CRFCReaderDoc::TakeText() { return m_text.valid() ? m_text.get() : QString(); }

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
  Indexes built = m_indexes.get();
  m_sections = std::move(built.sections);
  m_pages = std::move(built.pages);
  for (const std::string& message : built.warnings) warnAboutIndex(message);
}

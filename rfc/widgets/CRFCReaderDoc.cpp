#include "rfc/widgets/CRFCReaderDoc.h"

#include "framework/MessageService.h"
#include "platform/AtomicFile.h"
#include "resources/ResourceIds.h"
#include "rfc/TextDecoding.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <new>
#include <system_error>
#include <tuple>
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

}  // namespace

bool CRFCReaderDoc::onOpenDocument(const QString& path) {
  std::vector<std::string> sectionWarnings;
  std::vector<std::string> pageWarnings;
  bool opened = false;
  try {
    std::wstring text;
    if (readText(path, text)) {
      // The page index and the view's copy of the text are made on another thread
      // while this one builds the section index, the longest of the three jobs.
      const auto pagesAndText = [&text, &pageWarnings] {
        rfc::PageIndex pages = rfc::buildPageIndex(text, collectInto(pageWarnings));
        return std::make_pair(std::move(pages), toUtf16(text));
      };
      std::future<std::pair<rfc::PageIndex, QString>> other;
      try {
        other = std::async(std::launch::async, pagesAndText);
      } catch (const std::system_error&) {
        other = std::async(std::launch::deferred, pagesAndText);
      }
      m_sections = rfc::buildSectionIndex(text, collectInto(sectionWarnings));
      std::tie(m_pages, m_text) = other.get();
      opened = true;
    }
  } catch (const std::bad_alloc&) {
    opened = false;  // a file too large to hold: the standard open failure
  }
  if (!opened) {
    framework::MessageService::showString(res::AFX_IDP_FAILED_TO_OPEN_DOC, QMessageBox::Ok,
                                          framework::MessageIcon::Error);
    return false;
  }
  for (const std::vector<std::string>* warnings : {&sectionWarnings, &pageWarnings})
    for (const std::string& message : *warnings) warnAboutIndex(message);
  return true;
}

bool CRFCReaderDoc::onSaveDocument(const QString&) { return true; }

QString CRFCReaderDoc::TakeText() { return std::exchange(m_text, QString()); }

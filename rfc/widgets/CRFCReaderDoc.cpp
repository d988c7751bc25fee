#include "rfc/widgets/CRFCReaderDoc.h"

#include "framework/MessageService.h"
#include "platform/AtomicFile.h"
#include "resources/ResourceIds.h"
#include "rfc/TextDecoding.h"

#include <cstdint>
#include <new>

namespace {

// An index the engine could not finish is shown as far as it got, after a warning.
void warnAboutIndex(const std::string& message) {
  framework::MessageService::show(QString::fromStdString(message), QMessageBox::Ok, framework::MessageIcon::Warning);
}

// The decoded text in the view's UTF-16, written straight into the string (the
// library's general conversion passes each character through a codec, a large share of
// opening a long RFC). Almost every RFC is all in the BMP: one unit per character.
QString toUtf16(const std::wstring& text) {
  std::uint32_t highBits = 0;
  for (const wchar_t ch : text) highBits |= static_cast<std::uint32_t>(ch) >> 16;
  if (highBits == 0) {
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (const wchar_t ch : text) *out++ = static_cast<char16_t>(ch);
    return result;
  }
  return QString::fromStdWString(text);
}

}  // namespace

bool CRFCReaderDoc::onOpenDocument(const QString& path) {
  std::string bytes;
  std::error_code error;
  bool read = false;
  try {
    read = platform::readWholeFile(path.toStdString(), bytes, error);
    if (read) m_text = rfc::decodeUtf8(bytes);
  } catch (const std::bad_alloc&) {
    read = false;  // a file too large to hold: the standard open failure
  }
  if (!read) {
    framework::MessageService::showString(res::AFX_IDP_FAILED_TO_OPEN_DOC, QMessageBox::Ok,
                                          framework::MessageIcon::Error);
    return false;
  }
  m_sections = rfc::buildSectionIndex(m_text, warnAboutIndex);
  m_pages = rfc::buildPageIndex(m_text, warnAboutIndex);
  return true;
}

bool CRFCReaderDoc::onSaveDocument(const QString&) { return true; }

QString CRFCReaderDoc::TakeText() {
  const QString text = toUtf16(m_text);
  std::wstring().swap(m_text);
  return text;
}

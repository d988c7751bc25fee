#include "rfc/widgets/CRFCReaderDoc.h"

#include "framework/MessageService.h"
#include "platform/AtomicFile.h"
#include "resources/ResourceIds.h"
#include "rfc/TextDecoding.h"

#include <new>

namespace {

// An index the engine could not finish is shown as far as it got, after a warning.
void warnAboutIndex(const std::string& message) {
  framework::MessageService::show(QString::fromStdString(message), QMessageBox::Ok, framework::MessageIcon::Warning);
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
  const QString text = QString::fromStdWString(m_text);
  std::wstring().swap(m_text);
  return text;
}

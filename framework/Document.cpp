/*
 * Holds a document's path, title and modified flag and leads it from the save question to its end.
 * closeDocument only closes the frames; when the last view is removed, removeView hands the
 * document to its template, which deletes it.
 */
#include "framework/Document.h"

#include "framework/ChildFrame.h"
#include "framework/DocumentTemplate.h"
#include "framework/MessageService.h"
#include "framework/Strings.h"
#include "framework/View.h"
#include "resources/ResourceIds.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace framework {

Document::Document() {
  onCommand(res::ID_FILE_CLOSE, [this] { closeAfterSaveModified(); });
  onCommand(res::ID_FILE_SAVE, [this] { doFileSave(); });
}

Document::~Document() = default;

bool Document::onNewDocument() { return true; }

bool Document::onOpenDocument(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) return true;
  MessageService::showString(res::AFX_IDP_FAILED_TO_OPEN_DOC, QMessageBox::Ok, MessageIcon::Error);
  return false;
}

bool Document::onSaveDocument(const QString&) { return true; }

void Document::setPathName(const QString& path) {
  const QFileInfo info(path);
  // Made absolute so that a later change of the working directory does not send a save elsewhere.
  m_pathName = info.absoluteFilePath();
  setTitle(info.fileName());
}

void Document::setTitle(const QString& title) {
  if (title == m_title) return;
  m_title = title;
  emit titleChanged(m_title);
}

void Document::setModified(bool modified) {
  if (modified == m_modified) return;
  m_modified = modified;
  emit modifiedChanged(m_modified);
}

bool Document::doFileSave() {
  // With no path this fails without a message. A failed save leaves the modified flag alone, so
  // the next close asks again.
  if (m_pathName.isEmpty() || !onSaveDocument(m_pathName)) return false;
  setModified(false);
  return true;
}

bool Document::saveModified() {
  if (!m_modified) return true;
  const QString question = loadString(res::AFX_IDP_ASK_TO_SAVE).replace(QLatin1String("%1"), m_title);
  switch (MessageService::show(question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      // A failed save counts like Cancel: the document stays open.
      return doFileSave();
    case QMessageBox::No:
      return true;
    default:
      return false;
  }
}

void Document::closeDocument() {
  if (m_closing) return;
  // Set before the hook and the frames run, so a call that comes back here while closing returns
  // at once.
  m_closing = true;
  onCloseDocument();
  // frames() returns a list of its own, so m_views may shrink during the loop.
  for (ChildFrame* frame : frames()) frame->close();
}

bool Document::closeAfterSaveModified() {
  if (!saveModified()) return false;
  closeDocument();
  return true;
}

std::vector<ChildFrame*> Document::frames() const {
  std::vector<ChildFrame*> result;
  for (View* view : m_views) {
    ChildFrame* frame = view->frame();
    // Views may share a frame or have none yet; a shared frame is listed once, at its first view's
    // place.
    if (frame != nullptr && std::find(result.begin(), result.end(), frame) == result.end()) {
      result.push_back(frame);
    }
  }
  return result;
}

void Document::addView(View* view) {
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void Document::removeView(View* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  // The template clears m_template before it deletes a document itself, so the document is not
  // handed back to it then.
  if (m_views.empty() && m_template != nullptr) m_template->removeDocument(this);
}

}  // namespace framework

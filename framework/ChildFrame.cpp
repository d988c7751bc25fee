/*
 * Ties a view and its document to an MDI window: attachView installs the view and follows the
 * document's title, and closeEvent decides whether the document closes too.
 */
#include "framework/ChildFrame.h"

#include "framework/Document.h"
#include "framework/View.h"

#include <QCloseEvent>

namespace framework {

ChildFrame::ChildFrame(QWidget* parent) : QMdiSubWindow(parent) { setAttribute(Qt::WA_DeleteOnClose); }

Document* ChildFrame::document() const { return m_view != nullptr ? m_view->document() : nullptr; }

void ChildFrame::createClient(View* view) { setWidget(view); }

void ChildFrame::attachView(View* view) {
  m_view = view;
  createClient(view);
  if (Document* doc = document()) {
    connect(doc, &Document::titleChanged, this, &ChildFrame::updateTitle);
  }
  updateTitle();
}

void ChildFrame::updateTitle() {
  if (Document* doc = document()) setWindowTitle(doc->title());
}

void ChildFrame::closeEvent(QCloseEvent* event) {
  Document* doc = document();
  // A document that is already closing is not asked about saving again, and one with other frames
  // stays open.
  const bool lastFrameOfDocument = doc != nullptr && !doc->isClosing() && doc->frames().size() <= 1;
  if (lastFrameOfDocument) {
    if (!doc->saveModified()) {
      // When saveModified returns false the close is dropped, and window and document both stay.
      event->ignore();
      return;
    }
    doc->closeDocument();
  }
  QMdiSubWindow::closeEvent(event);
}

}  // namespace framework

/*
 * Ties a view to its document on both sides and finds the child frame around it by walking up the
 * parent widgets.
 */
#include "framework/View.h"

#include "framework/ChildFrame.h"
#include "framework/Document.h"

namespace framework {

View::View(QWidget* parent) : QWidget(parent) {}

void View::onPrint(QPainter&, QPrinter&) {}

View::~View() {
  if (m_document != nullptr) m_document->removeView(this);
}

ChildFrame* View::frame() const {
  for (QWidget* widget = parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
    if (auto* frame = qobject_cast<ChildFrame*>(widget)) return frame;
  }
  return nullptr;
}

// Leaves the old document before joining the new one; null only detaches.
void View::attachDocument(Document* document) {
  if (m_document != nullptr) m_document->removeView(this);
  m_document = document;
  if (document != nullptr) document->addView(this);
}

}  // namespace framework

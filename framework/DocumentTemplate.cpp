/*
 * Builds a document, frame and view from the factories, links them and loads the file before the
 * frame joins the main frame, so a failed load shows no child window. The template owns its
 * documents until their last view goes or it is destroyed itself.
 */
#include "framework/DocumentTemplate.h"

#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/MdiFrame.h"
#include "framework/Strings.h"
#include "framework/View.h"

#include <algorithm>

namespace framework {

DocumentTemplate::DocumentTemplate(int resourceId, DocumentClasses classes)
    : m_resourceId(resourceId), m_classes(std::move(classes)) {}

DocumentTemplate::~DocumentTemplate() {
  const std::vector<Document*> remaining = m_documents;
  // The list and the back pointers are cleared before each delete, so a dying document does not
  // call back into removeDocument.
  m_documents.clear();
  for (Document* document : remaining) {
    document->setTemplate(nullptr);
    delete document;
  }
}

QString DocumentTemplate::docString(DocStringIndex index) const { return stringField(m_resourceId, index); }

// Counts from 1 and does not reuse numbers; a new document that fails uses one up too.
QString DocumentTemplate::untitledName() { return docString(DocName) + QString::number(++m_untitledCount); }

Document* DocumentTemplate::openDocumentFile(const QString& path, bool makeVisible) {
  MdiFrame* host = MdiFrame::mainFrame();
  if (host == nullptr || !m_classes.isComplete()) return nullptr;

  Document* document = m_classes.createDocument();
  document->setTemplate(this);
  m_documents.push_back(document);
  ChildFrame* frame = m_classes.createFrame();
  View* view = m_classes.createView();
  view->attachDocument(document);
  frame->attachView(view);

  bool loaded = false;
  if (path.isEmpty()) {
    document->setTitle(untitledName());
    loaded = document->onNewDocument();
  } else {
    loaded = document->onOpenDocument(path);
  }
  if (!loaded) {
    delete frame;  // takes the view, and with its last view the document
    return nullptr;
  }
  if (!path.isEmpty()) document->setPathName(path);

  host->addChildFrame(frame);
  // Comes after loading and joining the main frame, so the view can rely on both.
  view->onInitialUpdate();
  if (makeVisible) host->showChildFrame(frame);
  return document;
}

void DocumentTemplate::removeDocument(Document* document) {
  const auto found = std::find(m_documents.begin(), m_documents.end(), document);
  if (found == m_documents.end()) return;
  m_documents.erase(found);
  document->setTemplate(nullptr);
  // Deleted later because removeView, a method of this document, may still be running.
  document->deleteLater();
}

}  // namespace framework

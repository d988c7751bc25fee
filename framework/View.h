#pragma once
// A window that shows a document inside a child frame. The first target of the command
// chain: commands reach the active view before its document and frames.

#include <QPointer>
#include <QWidget>

class QPainter;
class QPrinter;

#include "framework/CommandTarget.h"
#include "framework/Document.h"

namespace framework {

class ChildFrame;

class View : public QWidget, public CommandTarget {
  Q_OBJECT

 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  Document* document() const { return m_document; }
  // The child frame that holds the view (null before it is placed in one).
  ChildFrame* frame() const;

  // Runs once after the document is created or loaded, before the frame is shown.
  virtual void onInitialUpdate() {}

  // Paints the view's pages for printing and print preview; the default paints nothing.
  virtual void onPrint(QPainter& painter, QPrinter& printer);

  // Joins the view to its document; the template calls it.
  void attachDocument(Document* document);

 private:
  QPointer<Document> m_document;
};

}  // namespace framework

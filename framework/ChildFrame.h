#pragma once
// An MDI child window holding one view; a tab of the main frame's MDI area.
// Closing the last frame of a modified document asks to save it first.

#include "framework/CommandTarget.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace framework {

class Document;
class View;

class ChildFrame : public QMdiSubWindow, public CommandTarget {
  Q_OBJECT

 public:
  explicit ChildFrame(QWidget* parent = nullptr);

  View* view() const { return m_view; }
  Document* document() const;

  // The view that receives commands first (the frame's one view by default).
  virtual View* activeView() const { return m_view; }

  // Places the view in the frame. The default makes it the frame's widget; a frame with
  // panes of its own overrides it to build a richer client area around the view.
  virtual void createClient(View* view);

  // The template calls it once: the view, then the title from the document.
  void attachView(View* view);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void updateTitle();

  QPointer<View> m_view;
};

}  // namespace framework

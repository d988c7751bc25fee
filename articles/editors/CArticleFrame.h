#pragma once
// The child window of an article: a tab of the main window's MDI area holding the
// article view. The article view's selected tab decides which editor receives the
// window's commands, so the frame keeps that editor as its active view.

#include "framework/ChildFrame.h"

#include <QPointer>

class CArticleFrame : public framework::ChildFrame {
  Q_OBJECT

 public:
  explicit CArticleFrame(QWidget* parent = nullptr);

  // The selected tab's editor once the article view named one, else the article view.
  framework::View* activeView() const override;
  // Makes `view` the first target of the window's commands and runs the update pass.
  void SetActiveView(framework::View* view);

  // Places the article view, which then builds its tabs (its window now exists).
  void createClient(framework::View* view) override;

 private:
  QPointer<framework::View> m_activeView;
};

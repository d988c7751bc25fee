/*
 * Remembers which view inside the window should get commands, and tells the main window about a
 * change only while this window is its active child.
 */
#include "articles/editors/CArticleFrame.h"

#include "articles/editors/CArticleView.h"
#include "framework/MdiFrame.h"

CArticleFrame::CArticleFrame(QWidget* parent) : framework::ChildFrame(parent) {}

framework::View* CArticleFrame::activeView() const {
  // The pointer clears itself when the view is destroyed, and the base class answers again from
  // then on.
  return m_activeView != nullptr ? m_activeView.data() : framework::ChildFrame::activeView();
}

void CArticleFrame::SetActiveView(framework::View* view) {
  m_activeView = view;
  framework::MdiFrame* mainFrame = framework::MdiFrame::mainFrame();
  if (mainFrame == nullptr || mainFrame->activeChildFrame() != this) return;
  mainFrame->updateCommandStates();
  emit mainFrame->activeViewChanged(activeView());
}

void CArticleFrame::createClient(framework::View* view) {
  // The base call comes first because OnCreate looks up the view's frame and document.
  framework::ChildFrame::createClient(view);
  if (auto* articleView = qobject_cast<CArticleView*>(view)) articleView->OnCreate();
}

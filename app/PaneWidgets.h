#pragma once
// The windows of the main frame's panes, made when a pane first shows, and the wiring
// between them: the tree panes list their finds in the search-result pane, and the
// search-result pane opens articles and books through their panes. Each finds the other
// through the frame's panes by id when it needs it, since either may be made first.

class CArticleTreeView;
class CMainFrame;
class QWidget;

namespace app {

// The window of pane res::IDP_ARTICLES_PANE (article tree), res::IDP_BOOKS_PANE (book
// tree) or res::IDP_SEARCH_RESULT_PANE (search results) of `frame`.
QWidget* createPaneWidget(CMainFrame& frame, int paneId);

// The article pane of the program's main frame; null before it is made.
CArticleTreeView* mainFrameArticlePane();

}  // namespace app

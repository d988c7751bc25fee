#include "app/PaneWidgets.h"

#include "app/CMainFrame.h"
#include "app/CQuirevaultApp.h"
#include "app/DockingPanes.h"
#include "articles/widgets/CArticleTreeView.h"
#include "books/widgets/CBookTreeView.h"
#include "panes/CSearchResultView.h"
#include "resources/ResourceIds.h"

#include <QPointer>
#include <QWidget>

namespace app {

namespace {

CArticleTreeView* articlePaneOf(const CMainFrame& frame) {
  return qobject_cast<CArticleTreeView*>(frame.paneWidget(res::IDP_ARTICLES_PANE));
}

// Where a Find lists its results: the search-result pane's window, made now when the pane
// never showed, and the pane shown when it was closed, so that a Find is never lost.
CSearchResultView* searchResultPaneFor(CMainFrame& frame) {
  PaneDock* results = frame.panes().pane(res::IDP_SEARCH_RESULT_PANE);
  if (results == nullptr) return nullptr;
  if (!results->isAutoHidden() && results->isHidden()) results->show();
  return qobject_cast<CSearchResultView*>(results->paneWindow());
}

CBookTreeView* bookPaneOf(const CMainFrame& frame) {
  return qobject_cast<CBookTreeView*>(frame.paneWidget(res::IDP_BOOKS_PANE));
}

// Rows of a database that closed name nodes that no longer open: they go with it.
void forgetResultsWhenClosed(panes::OpenDatabase& database, CSearchResultView* results, int kind) {
  database.addCloseListener([results = QPointer<CSearchResultView>(results), kind] {
    if (results) results->ForgetResultsOf(kind);
  });
}

QWidget* emptyPane(int paneId) {
  auto* empty = new QWidget();
  empty->setObjectName(QStringLiteral("emptyPane%1").arg(paneId));
  return empty;
}

}  // namespace

// Each pane's window joins with one case here; a pane without one shows an empty widget.
QWidget* createPaneWidget(CMainFrame& frame, int paneId) {
  CQuirevaultApp* application = CQuirevaultApp::instance();
  switch (paneId) {
    case res::IDP_ARTICLES_PANE: {
      if (application == nullptr) break;  // the application holds the article database
      auto* articles = new CArticleTreeView(application->articleDatabase());
      // New never creates an article database over the book database open in the other pane.
      articles->SetOtherDatabase(&application->bookDatabase());
      articles->SetSearchResultProvider([&frame] { return searchResultPaneFor(frame); });
      return articles;
    }
    case res::IDP_BOOKS_PANE: {
      if (application == nullptr) break;  // the application holds the book database
      // The article database is handed in so that New never creates a book database over it.
      auto* books = new CBookTreeView(application->bookDatabase(), &application->articleDatabase());
      books->SetSearchResultProvider([&frame] { return searchResultPaneFor(frame); });
      return books;
    }
    case res::IDP_SEARCH_RESULT_PANE: {
      auto* results = new CSearchResultView();
      results->SetResultOpener(CSearchResultView::kArticleResults, [&frame](int nodeId) {
        if (CArticleTreeView* articles = articlePaneOf(frame)) articles->OpenArticle(nodeId);
      });
      results->SetResultOpener(CSearchResultView::kBookResults, [&frame](int nodeId) {
        if (CBookTreeView* books = bookPaneOf(frame)) books->OpenBook(nodeId);
      });
      if (application != nullptr) {
        forgetResultsWhenClosed(application->articleDatabase(), results, CSearchResultView::kArticleResults);
        forgetResultsWhenClosed(application->bookDatabase(), results, CSearchResultView::kBookResults);
      }
      return results;
    }
    default:
      break;
  }
  return emptyPane(paneId);
}

CArticleTreeView* mainFrameArticlePane() {
  const auto* frame = qobject_cast<const CMainFrame*>(framework::MdiFrame::mainFrame());
  return frame != nullptr ? articlePaneOf(*frame) : nullptr;
}

}  // namespace app

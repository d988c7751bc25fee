#include "app/PaneWidgets.h"

#include "app/CMainFrame.h"
#include "app/CQuirevaultApp.h"
#include "articles/widgets/CArticleTreeView.h"
#include "books/widgets/CBookTreeView.h"
#include "panes/CSearchResultView.h"
#include "resources/ResourceIds.h"

#include <QWidget>

namespace app {

namespace {

CArticleTreeView* articlePaneOf(const CMainFrame& frame) {
  return qobject_cast<CArticleTreeView*>(frame.paneWidget(res::IDP_ARTICLES_PANE));
}

CBookTreeView* bookPaneOf(const CMainFrame& frame) {
  return qobject_cast<CBookTreeView*>(frame.paneWidget(res::IDP_BOOKS_PANE));
}

CSearchResultView* searchResultPaneOf(const CMainFrame& frame) {
  return qobject_cast<CSearchResultView*>(frame.paneWidget(res::IDP_SEARCH_RESULT_PANE));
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
      articles->SetSearchResultProvider([&frame] { return searchResultPaneOf(frame); });
      return articles;
    }
    case res::IDP_BOOKS_PANE: {
      if (application == nullptr) break;  // the application holds the book database
      // The article database is handed in so that New never creates a book database over it.
      auto* books = new CBookTreeView(application->bookDatabase(), &application->articleDatabase());
      books->SetSearchResultProvider([&frame] { return searchResultPaneOf(frame); });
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

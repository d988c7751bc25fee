#include "app/PaneWidgets.h"

#include "articles/widgets/CArticleTreeView.h"
#include "panes/CSearchResultView.h"
#include "resources/ResourceIds.h"

#include <QWidget>

namespace app {

// Each pane's window joins with one line here; a pane without one shows an empty widget.
QWidget* createPaneWidget(int paneId) {
  switch (paneId) {
    case res::IDP_ARTICLES_PANE:
      return new CArticleTreeView();
    case res::IDP_SEARCH_RESULT_PANE:
      return new CSearchResultView();
    default: {
      auto* empty = new QWidget();
      empty->setObjectName(QStringLiteral("emptyPane%1").arg(paneId));
      return empty;
    }
  }
}

}  // namespace app

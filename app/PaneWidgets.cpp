#include "app/PaneWidgets.h"

#include <QWidget>

#include "resources/ResourceIds.h"

namespace app {

// Each pane's window joins with one line here, for example
//   case res::IDP_ARTICLES_PANE: return new CArticleTreeView();
QWidget* createPaneWidget(int paneId) {
  switch (paneId) {
    default: {
      auto* empty = new QWidget();
      empty->setObjectName(QStringLiteral("emptyPane%1").arg(paneId));
      return empty;
    }
  }
}

}  // namespace app

#include "app/DocumentKinds.h"

#include "app/CQuirevaultApp.h"
#include "app/PaneWidgets.h"
#include "app/StartPage.h"
#include "articles/widgets/ArticleEditors.h"
#include "articles/widgets/CArticleTreeView.h"
#include "rfc/widgets/RfcReaderClasses.h"

namespace app {

framework::DocumentClasses startPageClasses() {
  return framework::documentClasses<CQuirevaultDoc, CChildFrame, CQuirevaultView>();
}

framework::DocumentClasses rfcReaderClasses() { return rfc::rfcReaderClasses(); }

framework::DocumentClasses articleClasses(const panes::OpenDatabase& articleDatabase) {
  // A closing document is forgotten by the main frame's article pane, when it has one, and
  // the pane reads its tree again when a save found an article deleted.
  articles::ArticleDocumentLinks links{&articleDatabase,
                                       [](framework::Document* document) {
                                         if (CArticleTreeView* pane = mainFrameArticlePane())
                                           pane->ForgetArticleDocument(document);
                                       },
                                       [] {
                                         if (CArticleTreeView* pane = mainFrameArticlePane()) pane->ReloadTreeLater();
                                       }};
  // The editors are a module beside the program, loaded when the first article opens.
  return articles::loadedOnUseArticleClasses(
      [] {
        const CQuirevaultApp* application = CQuirevaultApp::instance();
        return application != nullptr ? application->m_schemeNames : std::vector<std::string>{};
      },
      std::move(links));
}

}  // namespace app

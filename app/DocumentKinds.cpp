#include "app/DocumentKinds.h"

#include "app/CQuirevaultApp.h"
#include "app/StartPage.h"
#include "articles/widgets/ArticleTemplate.h"
#include "rfc/widgets/RfcReaderClasses.h"

namespace app {

framework::DocumentClasses startPageClasses() {
  return framework::documentClasses<CQuirevaultDoc, CChildFrame, CQuirevaultView>();
}

framework::DocumentClasses rfcReaderClasses() { return rfc::rfcReaderClasses(); }

framework::DocumentClasses articleClasses() {
  return articles::articleDocumentClasses([] {
    const CQuirevaultApp* application = CQuirevaultApp::instance();
    return application != nullptr ? application->m_schemeNames : std::vector<std::string>{};
  });
}

}  // namespace app

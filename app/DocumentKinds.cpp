#include "app/DocumentKinds.h"

#include "app/CQuirevaultApp.h"
#include "app/StartPage.h"
#include "articles/ArticleTemplate.h"
#include "rfc/RfcReaderClasses.h"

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

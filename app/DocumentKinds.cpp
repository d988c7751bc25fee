#include "app/DocumentKinds.h"

#include "app/StartPage.h"

namespace app {

framework::DocumentClasses startPageClasses() {
  return framework::documentClasses<CQuirevaultDoc, CChildFrame, CQuirevaultView>();
}

// Each kind joins with one line here, for example
//   return framework::documentClasses<CRFCReaderDoc, CRFCReaderFrame, CRFCReaderView>();
framework::DocumentClasses rfcReaderClasses() { return {}; }

framework::DocumentClasses articleClasses() { return {}; }

}  // namespace app

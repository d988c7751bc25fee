/*
 * Binds the reader's document, frame and view types into the one set a document template takes.
 */
#include "rfc/widgets/RfcReaderClasses.h"

#include "rfc/widgets/CRFCReaderDoc.h"
#include "rfc/widgets/CRFCReaderFrame.h"
#include "rfc/widgets/CRFCReaderView.h"

namespace rfc {

framework::DocumentClasses rfcReaderClasses() {
  return framework::documentClasses<CRFCReaderDoc, CRFCReaderFrame, CRFCReaderView>();
}

}  // namespace rfc

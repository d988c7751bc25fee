/*
 * Names the reader's document, frame and view types together as one framework::DocumentClasses
 * value.
 */
#include "rfc/RfcReaderClasses.h"

#include "rfc/RfcReaderDoc.h"
#include "rfc/RfcReaderFrame.h"
#include "rfc/RfcReaderView.h"

namespace rfc {

framework::DocumentClasses rfcReaderClasses() {
  return framework::documentClasses<CRFCReaderDoc, CRFCReaderFrame, CRFCReaderView>();
}

}  // namespace rfc

#pragma once
// The classes of the RFC reader document kind (template 128, filter ".txt"): the reader
// document, its frame with the index panes, and the text view.

#include "framework/DocumentTemplate.h"

namespace rfc {

framework::DocumentClasses rfcReaderClasses();

}  // namespace rfc

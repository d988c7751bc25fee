#pragma once
// The classes of the RFC reader document kind (res::IDR_RFC_READER_TYPE, filter ".txt"): the reader
// document, its frame with the index panes, and the text view.

#include "framework/DocumentTemplate.h"

namespace rfc {

framework::DocumentClasses rfcReaderClasses();

}  // namespace rfc

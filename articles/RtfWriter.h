#pragma once
// Writes a rich-text document as RTF: a font table and a colour table built from the
// runs, then one paragraph after another. Characters outside ASCII are written as \uN
// (UTF-16 units, with '?' for readers that cannot use them), so no character is lost.

#include "articles/RtfDocument.h"

#include <ostream>
#include <string>

namespace articles {

std::string writeRtf(const RtfDocument& document);
// False when the stream reports a failed write.
bool writeRtf(const RtfDocument& document, std::ostream& out);

}  // namespace articles

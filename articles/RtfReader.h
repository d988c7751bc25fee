#pragma once
// Reads RTF into a rich-text document: text, fonts, sizes, bold, italic, underline,
// colours, alignment and paragraphs. Control words it does not know are ignored, and
// groups that hold no visible text (ignorable "\*" destinations, style sheets, pictures,
// document information, headers and footers) are skipped whole.

#include "articles/RtfDocument.h"

#include <istream>
#include <optional>
#include <string_view>

namespace articles {

// Nothing when the text is not RTF: it does not begin with "{\rtf", or its groups do
// not balance.
std::optional<RtfDocument> readRtf(std::string_view rtf);
// Reads the whole stream first; nothing as well when reading fails.
std::optional<RtfDocument> readRtf(std::istream& in);

}  // namespace articles

#pragma once
// The section and page indexes of an RFC text, found with Perl-syntax regular
// expressions. Positions are in the coordinates of the text view: UTF-16 units, with a
// "\r\n" line break counted as one character.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rfc {

struct SectionIndex {
  std::map<int, std::string> headings;      // 0, 1, 2 ... in order of discovery; UTF-8
  std::vector<std::pair<int, int>> ranges;  // [start, end) of heading i in the view
};

using PageIndex = std::map<int, std::string>;  // position of the label's "P" -> "Page 12"

// Told the text of a std::exception that stopped a builder (for a warning box).
using IndexErrorReporter = std::function<void(const std::string& message)>;

// Each builder keeps what it found before an exception stopped it; a std::exception is
// reported, any other exception is dropped.
SectionIndex buildSectionIndex(const std::wstring& text, const IndexErrorReporter& report = {});
PageIndex buildPageIndex(const std::wstring& text, const IndexErrorReporter& report = {});
// The same over the UTF-16 text the view holds (well-formed: a character beyond the BMP
// as a surrogate pair), which spares a code point copy of a large text.
SectionIndex buildSectionIndex(std::u16string_view text, const IndexErrorReporter& report = {});
PageIndex buildPageIndex(std::u16string_view text, const IndexErrorReporter& report = {});

}  // namespace rfc

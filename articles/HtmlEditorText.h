#pragma once
// Text rules of the HTML editor that do not depend on the editing widget: which part of
// the editor's HTML is stored, and how a text colour is written for the editor.

#include <cstdint>
#include <string>
#include <string_view>

namespace articles {

// The HTML as it is stored: when the first markup (the first '<') begins with "<!", the
// text before it (blank lines, stray text before the doctype) is dropped; otherwise the
// text is kept whole, so a comment after other markup is never a cut point.
std::string_view htmlToStore(std::string_view html);

// "#RRGGBB": a hash sign and six upper-case hexadecimal digits, red first (orange is "#FF8000").
std::string foreColorText(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace articles

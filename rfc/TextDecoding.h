#pragma once
// The one decoder of RFC text: UTF-8 bytes to code points. It never throws; each
// maximal ill-formed subpart (a byte that starts no sequence, or the longest start of a
// sequence that is then broken or cut short) becomes one U+FFFD, as Unicode recommends,
// and a zero byte is kept as a character like any other. A leading byte-order mark is
// dropped (with any repeats of it): the view drops one at the start of its text, and
// indexes and view must count the same characters.

#include <string>
#include <string_view>

namespace rfc {

std::wstring decodeUtf8(std::string_view bytes);
// The same into a given string, whose room is used where it has enough.
void decodeUtf8(std::string_view bytes, std::wstring& text);
// The same as UTF-16 units (a character beyond the BMP as a surrogate pair), written to
// `out`, which has room for bytes.size() units: never more are needed. Returns how many
// were written.
std::size_t decodeUtf8(std::string_view bytes, char16_t* out);

// Code points back to UTF-8 (for headings and labels).
std::string encodeUtf8(std::wstring_view text);

}  // namespace rfc

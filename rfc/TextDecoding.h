#pragma once
// The one decoder of RFC text: UTF-8 bytes to code points. It never throws; every byte
// that does not start a well-formed sequence becomes U+FFFD, and a zero byte is kept
// as a character like any other.

#include <string>
#include <string_view>

namespace rfc {

std::wstring decodeUtf8(std::string_view bytes);

// Code points back to UTF-8 (for headings and labels).
std::string encodeUtf8(std::wstring_view text);

}  // namespace rfc

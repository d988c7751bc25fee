#pragma once
// UTF-8 encoding of single code points, shared by every decoder that turns another
// encoding (UTF-16, code pages, escapes) into the UTF-8 text the programs use.

#include <string>
#include <string_view>

namespace platform {

// Appends c as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void appendUtf8(std::string& out, char32_t c);

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing
// past U+10FFFF.
bool isValidUtf8(std::string_view bytes);

}  // namespace platform

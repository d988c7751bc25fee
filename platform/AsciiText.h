#pragma once
// ASCII-only case handling: the C library's tolower follows the C locale, which Qt sets
// from the environment (a Turkish locale would turn 'I' into a dotless i).

#include <string>
#include <string_view>

namespace platform {

std::string asciiLower(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right);

}  // namespace platform

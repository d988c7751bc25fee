#pragma once
// Locale-independent number parsing with the lenient rules the stored files rely on.
// Qt sets the C locale from the environment, so strtod and friends cannot be used.

#include <cstdint>
#include <string_view>

namespace platform {

// Leading white space, an optional sign, then the leading decimal digits; 0 when
// there are none ("12px" is 12, "x" is 0). Values beyond int are clamped.
int parseLeadingInt(std::string_view text);

// The same rule for 64-bit values (file sizes beyond 4 GiB); clamped to the
// std::int64_t range.
std::int64_t parseLeadingInt64(std::string_view text);

// Leading white space, then the longest decimal floating-point prefix with an
// optional sign ("1.5em" is 1.5); 0.0 when nothing parses, and out-of-range values clamp
// as strtod clamps them (infinity, or zero on underflow). Always '.' as the point.
double parseLeadingDouble(std::string_view text);

// Leading white space, an optional sign, an optional "0x"/"0X", then the leading
// hexadecimal digits, as "%x" scans; false when no digit is found.
bool parseLeadingHex(std::string_view text, unsigned long& value);

}  // namespace platform

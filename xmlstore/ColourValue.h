#pragma once
// Colours as the settings files write them: "#rrggbb", read into a colour value with
// red in the lowest byte, green in the second and blue in the third.

#include <cstdint>
#include <string_view>

namespace xmlstore {

using Colour = std::uint32_t;

inline constexpr Colour kColourBlack = 0x000000;
inline constexpr Colour kColourWhite = 0xFFFFFF;

// Reads text the way the format "#%x" scans it, free of the locale: a '#' first, then
// optional blanks, sign and "0x", then hexadecimal digits (case does not matter). The
// number's low 24 bits are 0xRRGGBB. 0 when the text does not scan ("ff0000", "#").
// Short forms are not expanded: "#fff" is 0x000FFF (red 0, green 15, blue 255).
Colour colourFromText(std::string_view text);

// 0xRRGGBB (higher bits ignored) as a colour value.
Colour colourFromRgb(unsigned long rrggbb);

}  // namespace xmlstore

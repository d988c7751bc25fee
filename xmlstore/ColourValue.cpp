/*
 * Converts "#rrggbb" text or a number into a Colour by moving each byte separately.
 */
#include "xmlstore/ColourValue.h"

#include "platform/NumberParse.h"

namespace xmlstore {

// Red and blue swap ends: 0xFF8000 splits into 0xFF, 0x80 and 0, giving 0x0080FF.
Colour colourFromRgb(unsigned long rrggbb) {
  const Colour red = (rrggbb >> 16) & 0xFF;
  const Colour green = (rrggbb >> 8) & 0xFF;
  const Colour blue = rrggbb & 0xFF;
  return red | (green << 8) | (blue << 16);
}

Colour colourFromText(std::string_view text) {
  if (text.empty() || text.front() != '#') return kColourBlack;
  unsigned long number = 0;
  if (!platform::parseLeadingHex(text.substr(1), number)) return kColourBlack;
  return colourFromRgb(number);
}

}  // namespace xmlstore

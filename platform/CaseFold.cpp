#include "platform/CaseFold.h"

#include "platform/CaseFoldTable.h"
#include "platform/Utf8.h"

#include <utility>

namespace platform {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence at text[at] and its length; length 0 when the bytes
// there are not a well-formed sequence (too short, an overlong form, a surrogate, past U+10FFFF).
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t left = text.size() - at;
  if ((lead & 0xE0) == 0xC0 && left >= 2 && isContinuation(byte(at + 1))) {
    const char32_t cp = (char32_t(lead & 0x1F) << 6) | (byte(at + 1) & 0x3F);
    return {cp, cp >= 0x80 ? 2 : 0};
  }
  if ((lead & 0xF0) == 0xE0 && left >= 3 && isContinuation(byte(at + 1)) && isContinuation(byte(at + 2))) {
    const char32_t cp = (char32_t(lead & 0x0F) << 12) | (char32_t(byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F);
    return {cp, cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0};
  }
  if ((lead & 0xF8) == 0xF0 && left >= 4 && isContinuation(byte(at + 1)) && isContinuation(byte(at + 2)) &&
      isContinuation(byte(at + 3))) {
    const char32_t cp = (char32_t(lead & 0x07) << 18) | (char32_t(byte(at + 1) & 0x3F) << 12) |
                        (char32_t(byte(at + 2) & 0x3F) << 6) | (byte(at + 3) & 0x3F);
    return {cp, cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0};
  }
  return {0, 0};
}

}  // namespace

void appendCaseFolded(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of ASCII, the bulk of most texts, is copied whole and folded in place.
    std::size_t ascii = i;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii > i) {
      const std::size_t from = out.size();
      out.append(text, i, ascii - i);
      for (auto it = out.begin() + static_cast<std::ptrdiff_t>(from); it != out.end(); ++it)
        if (*it >= 'A' && *it <= 'Z') *it = static_cast<char>(*it - 'A' + 'a');
      i = ascii;
      continue;
    }
    const auto [cp, length] = decode(text, i);
    const char32_t* folded = length == 0 ? nullptr : casefold::foldOf(cp);
    if (folded == nullptr) {
      out.append(text, i, length == 0 ? 1 : length);
    } else {
      for (int k = 0; k < casefold::kLongestFold && folded[k] != 0; ++k) appendUtf8(out, folded[k]);
    }
    i += length == 0 ? 1 : length;
  }
}

std::string caseFolded(std::string_view text) {
  std::string folded;
  appendCaseFolded(folded, text);
  return folded;
}

}  // namespace platform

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
  // What folds to itself (most of a text) is copied in runs, between the characters that change.
  std::size_t copied = 0;
  const auto copyUpTo = [&](std::size_t end) { out.append(text.data() + copied, end - copied); };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte >= 'A' && byte <= 'Z') {
        copyUpTo(i);
        out += static_cast<char>(byte - 'A' + 'a');
        copied = i + 1;
      }
      ++i;
      continue;
    }
    const auto [cp, length] = decode(text, i);
    if (length == 0) {  // not UTF-8: the byte is kept
      ++i;
      continue;
    }
    if (const char32_t* folded = casefold::foldOf(cp)) {
      copyUpTo(i);
      for (int k = 0; k < casefold::kLongestFold && folded[k] != 0; ++k) appendUtf8(out, folded[k]);
      copied = i + length;
    }
    i += length;
  }
  copyUpTo(text.size());
}

std::string caseFolded(std::string_view text) {
  std::string folded;
  appendCaseFolded(folded, text);
  return folded;
}

}  // namespace platform

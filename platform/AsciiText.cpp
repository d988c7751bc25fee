/*
 * Folds only A to Z, byte by byte, so the bytes of other UTF-8 characters stay as they are.
 */
#include "platform/AsciiText.h"

namespace platform {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = lowerAscii(c);
  return lower;
}

bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right) {
  // Folding keeps the length, so texts of different sizes cannot match.
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (lowerAscii(left[i]) != lowerAscii(right[i])) return false;
  return true;
}

}  // namespace platform

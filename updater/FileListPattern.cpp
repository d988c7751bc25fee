#include "updater/FileListPattern.h"

#include "platform/AsciiText.h"

namespace updater {

std::vector<std::string> splitPieces(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

bool MatchWildcard(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  for (std::size_t t = 0; t < text.size(); ++t) {
    if (p == pattern.size()) return true;
    const char c = text[t];
    if (pattern[p] == c) {
      ++p;
    } else if (pattern[p] == '?') {
      // The '?' stands for nothing when c already matches the next pattern character.
      p += (p + 1 < pattern.size() && pattern[p + 1] == c) ? 2 : 1;
    } else if (pattern[p] == '*') {
      // The '*' ends before the next text character when the pattern goes on with it; the
      // end of the pattern goes with the end of the text.
      const bool patternEnds = p + 1 == pattern.size();
      const bool textEnds = t + 1 == text.size();
      if ((patternEnds && textEnds) || (!patternEnds && !textEnds && pattern[p + 1] == text[t + 1])) ++p;
    } else {
      return false;
    }
  }
  for (; p < pattern.size(); ++p)
    if (pattern[p] != '*' && pattern[p] != '?') return false;
  return true;
}

namespace {

bool matchItem(const std::vector<std::string>& nameParts, const std::vector<std::string>& patternParts) {
  if (nameParts.empty() || patternParts.empty()) return false;
  std::size_t n = nameParts.size() - 1;
  std::size_t p = patternParts.size() - 1;
  for (;;) {
    if (!MatchWildcard(patternParts[p], nameParts[n])) return false;
    if (n == 0 && p == 0) return true;
    // The first part of either side is used again while the other side steps back.
    if (n > 0) --n;
    if (p > 0) --p;
  }
}

}  // namespace

bool MatchPattern(std::string_view name, std::string_view list) {
  const std::vector<std::string> nameParts = splitPieces(platform::asciiLower(name), '.');
  for (const std::string& item : splitPieces(list, ';'))
    if (matchItem(nameParts, splitPieces(platform::asciiLower(item), '.'))) return true;
  return false;
}

}  // namespace updater

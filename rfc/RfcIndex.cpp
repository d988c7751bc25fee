#include "rfc/RfcIndex.h"

#include "platform/Utf8.h"
#include "rfc/TextDecoding.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <boost/regex/pending/unicode_iterator.hpp>
#include <cstdint>
#include <cwchar>
#include <exception>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rfc {

namespace {

static_assert(sizeof(wchar_t) == 4, "the expressions work on code points");

// The builders take either code points (wchar_t) or the UTF-16 units the view holds
// (char16_t, a character beyond the BMP as a surrogate pair). Offsets are in units of
// the text; the expressions always see code points.
template <class Char>
using Text = std::basic_string_view<Char>;

// The iterator the expressions run on: code points, read from either kind of text.
template <class Char>
struct CodePoints;

template <>
struct CodePoints<wchar_t> {
  using Iterator = const wchar_t*;
  static Iterator at(Text<wchar_t> text, std::size_t offset) { return text.data() + offset; }
  static std::size_t offsetOf(Text<wchar_t> text, Iterator it) { return static_cast<std::size_t>(it - text.data()); }
};

template <>
struct CodePoints<char16_t> {
  using Iterator = boost::u16_to_u32_iterator<const char16_t*, wchar_t>;
  static Iterator at(Text<char16_t> text, std::size_t offset) {
    return Iterator(text.data() + offset, text.data(), text.data() + text.size());
  }
  static std::size_t offsetOf(Text<char16_t> text, Iterator it) {
    return static_cast<std::size_t>(it.base() - text.data());
  }
};

// The expressions decide wherever a character's class may depend on the locale (any
// character outside ASCII, the rarer control characters); everywhere else the texts are
// matched by the plain code below, which gives exactly the expressions' matches without
// the engine's cost per character.
//
// Boost's "$" (and "^") take any character whose low 16 bits are those of a line
// separator (U+12028, U+22029 ...) for one; the view breaks lines only at real ones. So
// "$" is spelled out: before a separator, except between the CR and LF of a "\r\n", or
// at the end of the text (isLineEnd). A heading begins only after a real separator
// (isRealSeparator); a page label's line start is Boost's "^" (endsWithBoostSeparator).
#define QV_LINE_END LR"((?:(?=[\r\f\x{85}\x{2028}\x{2029}])|(?<!\r)(?=\n)|\z))"

const wchar_t kSectionPattern[] = LR"(^\d+\.[\d+\.]*\s{0,2}\w+?.+?)" QV_LINE_END;  // "...+?$"
// The page expressions are "^.+?" followed by a label part; only the label part is
// searched for (see forEachLabel), at the places where its first character stands.
struct LabelPattern {
  const wchar_t* expression;
  const char* literal;  // what the label part starts with
  bool bracketed;       // "\[(Page\s+\d+)\]" rather than "(PAGE\s+\d+)"
};
const LabelPattern kPageLabel{LR"(\[(Page\s+\d+)\])" QV_LINE_END, "[Page", true};      // "^.+?\[(Page\s+\d+)\]$"
const LabelPattern kFallbackPageLabel{LR"((PAGE\s+\d+))" QV_LINE_END, "PAGE", false};  // "^.+?(PAGE\s+\d+)$"
#undef QV_LINE_END

constexpr std::size_t kNoMatch = 0;                         // no match starts here
constexpr std::size_t kAskTheExpression = std::size_t(-1);  // a class only the engine can judge

// The unit's value; a code point above 0x7FFFFFFF (no character) stays far out of range.
std::uint32_t code(wchar_t c) { return static_cast<std::uint32_t>(c); }
std::uint32_t code(char16_t c) { return c; }

// Characters whose class is the same in every locale: ASCII white space and printable
// ASCII. A surrogate is never one of them, nor of the classes below.
template <class Char>
bool hasFixedClass(Char c) {
  return code(c) - 0x09u <= 0x0Du - 0x09u || code(c) - 0x20u <= 0x7Eu - 0x20u;
}
template <class Char>
bool isDigit(Char c) {
  return code(c) - '0' <= 9u;
}
template <class Char>
bool isSpace(Char c) {
  return code(c) == ' ' || code(c) - 0x09u <= 0x0Du - 0x09u;
}
template <class Char>
bool isWord(Char c) {
  return isDigit(c) || (code(c) | 0x20) - 'a' <= 25u || code(c) == '_';
}
// Anything but printable ASCII (controls, other scripts, surrogates): rare in RFC text,
// and where the scans stop.
template <class Char>
bool isUnusual(Char c) {
  return code(c) - 0x20u > 0x7Eu - 0x20u;
}

template <class Char>
bool isRealSeparator(Char c) {
  const std::uint32_t v = code(c);
  return v == '\n' || v == '\r' || v == '\f' || v == 0x85 || v == 0x2028 || v == 0x2029;
}
// The separators beyond ASCII, which Boost knows by a character's low 16 bits alone.
bool isWideSeparatorLowBits(std::uint32_t low) { return low == 0x85 || low == 0x2028 || low == 0x2029; }

bool isHighSurrogate(std::uint32_t v) { return v - 0xD800u < 0x400u; }
bool isLowSurrogate(std::uint32_t v) { return v - 0xDC00u < 0x400u; }

// Whether the character that ends just before `at` (at > 0) is a line separator to
// Boost's "^": '\n', '\r', '\f', or any character with the low 16 bits of another.
bool endsWithBoostSeparator(Text<wchar_t> text, std::size_t at) {
  const std::uint32_t c = code(text[at - 1]);
  return c == '\n' || c == '\r' || c == '\f' || isWideSeparatorLowBits(c & 0xFFFF);
}
bool endsWithBoostSeparator(Text<char16_t> text, std::size_t at) {
  const std::uint32_t c = text[at - 1];
  if (!isLowSurrogate(c) || at < 2 || !isHighSurrogate(text[at - 2])) return isRealSeparator(text[at - 1]);
  // The low 16 bits of the pair's code point (the 0x10000 it is offset by has none).
  return isWideSeparatorLowBits(((code(text[at - 2]) & 0x3F) << 10) | (c & 0x3FF));
}

#if defined(__SSE2__)
// One bit for each of sixteen characters from `at` that is unusual.
unsigned unusualMask(const wchar_t* at) {
  const __m128i below = _mm_set1_epi32(0x20);
  const __m128i above = _mm_set1_epi32(0x7E);
  // One bit for each of four characters (code points above 0x7FFFFFFF compare as negative).
  auto four = [&](const wchar_t* from) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    return static_cast<unsigned>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_cmplt_epi32(chars, below), _mm_cmpgt_epi32(chars, above)))));
  };
  return four(at) | four(at + 4) << 4 | four(at + 8) << 8 | four(at + 12) << 12;
}
unsigned unusualMask(const char16_t* at) {
  const __m128i below = _mm_set1_epi16(0x20);
  const __m128i above = _mm_set1_epi16(0x7E);
  // Units from 0x8000 on compare as negative, so they count as below.
  auto eight = [&](const char16_t* from) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    return _mm_or_si128(_mm_cmplt_epi16(units, below), _mm_cmpgt_epi16(units, above));
  };
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(eight(at), eight(at + 8))));
}
#endif

// The first unusual character in [from, end), or end. Plain text has one or two per
// line, so the stretches between are skipped sixteen characters at a time.
template <class Char>
const Char* findUnusual(const Char* from, const Char* end) {
#if defined(__SSE2__)
  for (; end - from >= 16; from += 16) {
    const unsigned found = unusualMask(from);
    if (found != 0) return from + __builtin_ctz(found);
  }
#endif
  while (from < end && !isUnusual(*from)) ++from;
  return from;
}

// The first unit equal to c in [from, end), or end.
const wchar_t* findUnit(const wchar_t* from, const wchar_t* end, wchar_t c) {
  const wchar_t* found = std::wmemchr(from, c, static_cast<std::size_t>(end - from));
  return found != nullptr ? found : end;
}
const char16_t* findUnit(const char16_t* from, const char16_t* end, char16_t c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
  for (; end - from >= 8; from += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
    if (found != 0) return from + __builtin_ctz(found) / 2;
  }
#endif
  while (from < end && *from != c) ++from;
  return from;
}

// "$" of the expressions at `at` (at > 0): see QV_LINE_END.
template <class Char>
bool isLineEnd(Text<Char> text, std::size_t at) {
  if (at == text.size()) return true;
  const std::uint32_t c = code(text[at]);
  return c == '\r' || c == '\f' || c == 0x85 || c == 0x2028 || c == 0x2029 || (c == '\n' && code(text[at - 1]) != '\r');
}

// The first "$" at or after `from` (from > 0).
template <class Char>
std::size_t nextLineEnd(Text<Char> text, std::size_t from) {
  const Char* const data = text.data();
  const Char* const end = data + text.size();
  for (const Char* at = findUnusual(data + from, end); at != end; at = findUnusual(at + 1, end)) {
    const auto offset = static_cast<std::size_t>(at - data);
    if (isLineEnd(text, offset)) return offset;
  }
  return text.size();
}

// Maps offsets in the text to positions in the view, where a character outside the BMP
// takes two UTF-16 units and "\r\n" is one block separator. Offsets must be asked in
// increasing order; the work is linear in the text overall.
template <class Char>
class ViewPositions {
 public:
  explicit ViewPositions(Text<Char> text) : m_text(text) {}

  int at(std::size_t offset) {
    if (offset > m_counted) {
      count(m_text.data() + m_counted, m_text.data() + offset);
      m_counted = offset;
    }
    return static_cast<int>(offset + m_surrogatePairs - m_joinedBreaks);
  }

 private:
  // Whether a "\r\n" starts at `at`, which lies in the text.
  bool joinsBreak(const Char* at) const {
    return code(at[0]) == '\r' && at + 1 < m_text.data() + m_text.size() && code(at[1]) == '\n';
  }

  // "\r\n" pairs whose '\r' lies in [begin, end), and characters beyond U+FFFF (those
  // above 0x7FFFFFFF compare as negative). The vectors stop where their look at the
  // next character would pass the text's end.
  void count(const Char* begin, const Char* end) {
#if defined(__SSE2__)
    countVectors(begin, std::min(end, m_text.data() + m_text.size() - 1));
#endif
    for (; begin < end; ++begin) {
      m_joinedBreaks += static_cast<std::size_t>(joinsBreak(begin));
      if constexpr (sizeof(Char) == 4) m_surrogatePairs += static_cast<std::size_t>(code(*begin) > 0xFFFF);
    }
  }

#if defined(__SSE2__)
  // Four code points at a time and without branches: a character is counted in each
  // vector lane as -1. Advances begin to where the rest is left to the plain loop.
  void countVectors(const wchar_t*& begin, const wchar_t* end) {
    const __m128i carriageReturn = _mm_set1_epi32(L'\r');
    const __m128i lineFeed = _mm_set1_epi32(L'\n');
    const __m128i bmpEnd = _mm_set1_epi32(0xFFFF);
    const __m128i zero = _mm_setzero_si128();
    while (end - begin >= 4) {
      // Lanes count at most 0x7FFFFFFF each before they are added up.
      const wchar_t* const stop = begin + std::min<std::ptrdiff_t>((end - begin) & ~std::ptrdiff_t{3}, 1 << 30);
      __m128i joined = zero;
      __m128i beyond = zero;
      for (; begin < stop; begin += 4) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + 1));
        joined = _mm_add_epi32(joined,
                               _mm_and_si128(_mm_cmpeq_epi32(chars, carriageReturn), _mm_cmpeq_epi32(next, lineFeed)));
        beyond = _mm_add_epi32(beyond, _mm_or_si128(_mm_cmpgt_epi32(chars, bmpEnd), _mm_cmplt_epi32(chars, zero)));
      }
      m_joinedBreaks += laneSum(joined);
      m_surrogatePairs += laneSum(beyond);
    }
  }

  // Eight UTF-16 units at a time, without branches: their offsets are view positions
  // already, but for the "\r\n" pairs, each counted in its vector lane as -1.
  void countVectors(const char16_t*& begin, const char16_t* end) {
    const __m128i carriageReturn = _mm_set1_epi16('\r');
    const __m128i lineFeed = _mm_set1_epi16('\n');
    while (end - begin >= 8) {
      // Lanes count at most 0x7FFF each before they are added up.
      const char16_t* const stop = begin + std::min<std::ptrdiff_t>((end - begin) & ~std::ptrdiff_t{7}, 0x7FFF * 8);
      __m128i joined = _mm_setzero_si128();
      for (; begin < stop; begin += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + 1));
        joined = _mm_add_epi16(joined,
                               _mm_and_si128(_mm_cmpeq_epi16(units, carriageReturn), _mm_cmpeq_epi16(next, lineFeed)));
      }
      alignas(16) std::int16_t values[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(values), joined);
      for (const std::int16_t value : values) m_joinedBreaks += static_cast<std::size_t>(-static_cast<int>(value));
    }
  }

  // The count in four lanes of -1 each.
  static std::size_t laneSum(__m128i lanes) {
    alignas(16) std::int32_t values[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), lanes);
    std::size_t sum = 0;
    for (const std::int32_t value : values) sum += static_cast<std::size_t>(-static_cast<std::int64_t>(value));
    return sum;
  }
#endif

  Text<Char> m_text;
  std::size_t m_counted = 0;
  std::size_t m_surrogatePairs = 0;  // only a code point text has characters to widen
  std::size_t m_joinedBreaks = 0;
};

// The end of "^\d+\.[\d+\.]*\s{0,2}\w+?." matched at the line start `at`, where an ASCII
// digit stands: the rest of the expression, ".+?$", then runs to the first line end.
// The quantifiers give back in the engine's order: fewer blanks first (a blank is no
// word character, so that never helps), then characters of "[\d+\.]*", where only a
// digit is a word character. (Where the "." takes a surrogate pair, the end returned
// lies inside it; no line end is found there, so the search for one goes on the same.)
template <class Char>
std::size_t headingHeadEnd(Text<Char> text, std::size_t at) {
  const std::size_t size = text.size();
  std::size_t i = at;
  while (i < size && isDigit(text[i])) ++i;
  if (i == size) return kNoMatch;
  if (code(text[i]) != '.') return hasFixedClass(text[i]) ? kNoMatch : kAskTheExpression;
  const std::size_t setStart = ++i;
  while (i < size && (isDigit(text[i]) || code(text[i]) == '+' || code(text[i]) == '.')) ++i;
  const std::size_t setEnd = i;
  std::size_t word = setEnd;
  for (int blanks = 0; blanks < 2 && word < size; ++blanks, ++word) {
    if (!hasFixedClass(text[word])) return kAskTheExpression;
    if (!isSpace(text[word])) break;
  }
  if (word < size) {
    if (!hasFixedClass(text[word])) return kAskTheExpression;
    if (isWord(text[word]) && word + 1 < size) return word + 2;
  }
  for (std::size_t after = setEnd; after > setStart; --after)
    if (isDigit(text[after - 1]) && after < size) return after + 1;
  return kNoMatch;
}

// The match of a label part at `at`, where its literal's first character stands:
// "literal\s+\d+" (then "\]" when bracketed) and "$". Gives the end of the whole match
// and of the group (which starts after a bracket), kNoMatch, or kAskTheExpression.
struct LabelEnd {
  std::size_t match = kNoMatch;
  std::size_t group = kNoMatch;
};

template <class Char>
LabelEnd labelEnd(Text<Char> text, std::size_t at, const LabelPattern& pattern) {
  const std::size_t size = text.size();
  std::size_t i = at;
  for (const char* literal = pattern.literal; *literal != '\0'; ++literal, ++i)
    if (i == size || code(text[i]) != static_cast<unsigned char>(*literal)) return {};
  const std::size_t blanks = i;
  while (i < size && hasFixedClass(text[i]) && isSpace(text[i])) ++i;
  if (i < size && !hasFixedClass(text[i])) return {kAskTheExpression};
  if (i == blanks) return {};
  const std::size_t digits = i;
  while (i < size && isDigit(text[i])) ++i;
  if (i < size && !hasFixedClass(text[i])) return {kAskTheExpression};
  if (i == digits) return {};
  const std::size_t group = i;
  if (pattern.bracketed) {
    if (i == size || code(text[i]) != ']') return {};
    ++i;
  }
  return isLineEnd(text, i) ? LabelEnd{i, group} : LabelEnd{};
}

// The end of the expression's match that starts at `at`, or kNoMatch; the character
// before `at` is visible to "^" and look-behinds.
template <class Char>
std::size_t expressionMatchEnd(Text<Char> text, std::size_t at, const boost::wregex& expression,
                               boost::match_results<typename CodePoints<Char>::Iterator>& match) {
  using Points = CodePoints<Char>;
  const auto from = Points::at(text, at);
  const auto flags =
      (at == 0 ? boost::match_default : boost::match_prev_avail | boost::match_not_bob) | boost::match_continuous;
  if (!boost::regex_search(from, Points::at(text, text.size()), match, expression, flags, from)) return kNoMatch;
  return Points::offsetOf(text, match[0].second);
}

// The first position after a real line separator at or after `from`, or the text's size.
template <class Char>
std::size_t nextHeadingLineStart(Text<Char> text, std::size_t from) {
  const Char* const data = text.data();
  const Char* const end = data + text.size();
  for (const Char* at = findUnusual(data + from, end); at != end; at = findUnusual(at + 1, end))
    if (isRealSeparator(*at)) return static_cast<std::size_t>(at - data) + 1;
  return text.size();
}

// Calls record(start, end) for every match of the section expression, each searched
// from the end of the one before, in order. Only line starts where a digit (or any
// character outside ASCII) stands can begin one.
template <class Char, class Record>
void forEachHeading(Text<Char> text, Record record) {
  std::optional<boost::wregex> expression;
  boost::match_results<typename CodePoints<Char>::Iterator> match;
  auto askTheExpression = [&](std::size_t at) {
    if (!expression) expression.emplace(kSectionPattern, boost::regex::perl);
    return expressionMatchEnd(text, at, *expression, match);
  };
  for (std::size_t at = 0; at < text.size(); at = nextHeadingLineStart(text, at)) {
    std::size_t end = kNoMatch;
    if (isDigit(text[at])) {
      end = headingHeadEnd(text, at);
      end = end == kAskTheExpression ? askTheExpression(at) : end == kNoMatch ? kNoMatch : nextLineEnd(text, end);
    } else if (code(text[at]) > 0x7F) {
      end = askTheExpression(at);
    }
    if (end == kNoMatch) continue;
    record(at, end);
    at = end;  // a match ends before a separator: the next line starts after it
  }
}

// Boost's "^" at or after `from` (from > 0): after a separator, but not between the CR
// and LF of a "\r\n"; npos when there is none.
template <class Char>
std::size_t nextLabelLineStart(Text<Char> text, std::size_t from) {
  const Char* const data = text.data();
  const Char* const end = data + text.size();
  auto startsLine = [&](std::size_t at) {
    return endsWithBoostSeparator(text, at) &&
           !(code(data[at - 1]) == '\r' && at < text.size() && code(data[at]) == '\n');
  };
  if (startsLine(from)) return from;
  for (const Char* at = findUnusual(data + from, end); at != end; at = findUnusual(at + 1, end)) {
    const auto after = static_cast<std::size_t>(at - data) + 1;
    if (startsLine(after)) return after;
  }
  return Text<Char>::npos;
}

// Matches of "^.+?" + label part. As "." also matches line breaks, such a match starts
// at the first line start L at or after the search start, and its label is the first
// place after L where the label part matches. So searching for the label part from
// L + 1 gives the same matches as the whole expression, without its lazy ".+?" stepping
// over every character between two labels. The label part is tried only where its
// first character stands, which a plain search finds far faster than the engine.
template <class Char, class Record>
void forEachLabel(Text<Char> text, const LabelPattern& pattern, Record record) {
  std::optional<boost::wregex> expression;
  boost::match_results<typename CodePoints<Char>::Iterator> match;
  const Char* const data = text.data();
  const Char* const end = data + text.size();
  const auto first = static_cast<Char>(pattern.literal[0]);
  for (std::size_t lineStart = 0; lineStart < text.size();) {
    bool found = false;
    for (const Char* candidate = findUnit(data + lineStart + 1, end, first); candidate != end;
         candidate = findUnit(candidate + 1, end, first)) {
      const auto at = static_cast<std::size_t>(candidate - data);
      LabelEnd label = labelEnd(text, at, pattern);
      if (label.match == kAskTheExpression) {
        if (!expression) expression.emplace(pattern.expression, boost::regex::perl);
        label = {expressionMatchEnd(text, at, *expression, match), kNoMatch};
        if (label.match != kNoMatch) label.group = CodePoints<Char>::offsetOf(text, match[1].second);
      }
      if (label.match == kNoMatch) continue;
      record(at + (pattern.bracketed ? 1 : 0), label.group);
      lineStart = nextLabelLineStart(text, label.match);
      found = true;
      break;
    }
    if (!found) break;
  }
}

template <class Builder>
void runReporting(Builder build, const IndexErrorReporter& report) {
  try {
    build();
  } catch (const std::exception& error) {
    if (report) report(error.what());
  } catch (...) {
  }
}

std::string utf8Of(Text<wchar_t> text, std::size_t begin, std::size_t end) {
  return encodeUtf8(text.substr(begin, end - begin));
}
std::string utf8Of(Text<char16_t> text, std::size_t begin, std::size_t end) {
  std::string bytes;
  bytes.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    char32_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < end && isLowSurrogate(text[i + 1]))
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    platform::appendUtf8(bytes, c);
  }
  return bytes;
}

template <class Char>
SectionIndex sectionIndexOf(Text<Char> text, const IndexErrorReporter& report) {
  SectionIndex index;
  runReporting(
      [&] {
        ViewPositions<Char> positions(text);
        forEachHeading(text, [&](std::size_t begin, std::size_t end) {
          const int start = positions.at(begin);
          const int stop = positions.at(end);
          index.headings.emplace_hint(index.headings.end(), static_cast<int>(index.headings.size()),
                                      utf8Of(text, begin, end));
          index.ranges.emplace_back(start, stop);
        });
      },
      report);
  return index;
}

template <class Char>
PageIndex pageIndexOf(Text<Char> text, const IndexErrorReporter& report) {
  PageIndex pages;
  auto collect = [&](const LabelPattern& pattern) {
    ViewPositions<Char> positions(text);
    forEachLabel(text, pattern, [&](std::size_t begin, std::size_t end) {
      const int position = positions.at(begin);
      pages.emplace_hint(pages.end(), position, utf8Of(text, begin, end));
    });
  };
  runReporting(
      [&] {
        collect(kPageLabel);
        // Only a text without any bracketed label is searched for the upper-case form.
        if (pages.empty()) collect(kFallbackPageLabel);
      },
      report);
  return pages;
}

}  // namespace

SectionIndex buildSectionIndex(const std::wstring& text, const IndexErrorReporter& report) {
  return sectionIndexOf(Text<wchar_t>(text), report);
}

PageIndex buildPageIndex(const std::wstring& text, const IndexErrorReporter& report) {
  return pageIndexOf(Text<wchar_t>(text), report);
}

SectionIndex buildSectionIndex(std::u16string_view text, const IndexErrorReporter& report) {
  return sectionIndexOf(text, report);
}

PageIndex buildPageIndex(std::u16string_view text, const IndexErrorReporter& report) {
  return pageIndexOf(text, report);
}

}  // namespace rfc

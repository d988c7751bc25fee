#include "rfc/RfcIndex.h"

#include "rfc/TextDecoding.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <cstdint>
#include <cwchar>
#include <exception>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rfc {

namespace {

static_assert(sizeof(wchar_t) == 4, "the text is in code points");

using Iterator = std::wstring::const_iterator;

// The expressions decide wherever a character's class may depend on the locale (any
// character outside ASCII, the rarer control characters); everywhere else the texts are
// matched by the plain code below, which gives exactly the expressions' matches without
// the engine's cost per character.
//
// Boost's "$" (and "^") take any character whose low 16 bits are those of a line
// separator (U+12028, U+22029 ...) for one; the view breaks lines only at real ones. So
// "$" is spelled out: before a separator, except between the CR and LF of a "\r\n", or
// at the end of the text (isLineEnd). A heading begins only after a real separator
// (isRealSeparator); a page label's line start is Boost's "^" (isBoostSeparator).
#define QV_LINE_END LR"((?:(?=[\r\f\x{85}\x{2028}\x{2029}])|(?<!\r)(?=\n)|\z))"

const wchar_t kSectionPattern[] = LR"(^\d+\.[\d+\.]*\s{0,2}\w+?.+?)" QV_LINE_END;  // "...+?$"
// The page expressions are "^.+?" followed by a label part; only the label part is
// searched for (see forEachLabel), at the places where its first character stands.
struct LabelPattern {
  const wchar_t* expression;
  const wchar_t* literal;  // what the label part starts with
  bool bracketed;          // "\[(Page\s+\d+)\]" rather than "(PAGE\s+\d+)"
};
const LabelPattern kPageLabel{LR"(\[(Page\s+\d+)\])" QV_LINE_END, L"[Page", true};      // "^.+?\[(Page\s+\d+)\]$"
const LabelPattern kFallbackPageLabel{LR"((PAGE\s+\d+))" QV_LINE_END, L"PAGE", false};  // "^.+?(PAGE\s+\d+)$"
#undef QV_LINE_END

constexpr std::size_t kNoMatch = 0;                         // no match starts here
constexpr std::size_t kAskTheExpression = std::size_t(-1);  // a class only the engine can judge

std::uint32_t code(wchar_t c) { return static_cast<std::uint32_t>(c); }

// Characters whose class is the same in every locale: ASCII white space and printable ASCII.
bool hasFixedClass(wchar_t c) { return code(c) - 0x09u <= 0x0Du - 0x09u || code(c) - 0x20u <= 0x7Eu - 0x20u; }
bool isDigit(wchar_t c) { return code(c) - L'0' <= 9u; }
bool isSpace(wchar_t c) { return c == L' ' || code(c) - 0x09u <= 0x0Du - 0x09u; }
bool isWord(wchar_t c) { return isDigit(c) || code(c | 0x20) - L'a' <= 25u || c == L'_'; }
// Anything but printable ASCII (controls, other scripts): rare in RFC text, and where the scans stop.
bool isUnusual(wchar_t c) { return code(c) - 0x20u > 0x7Eu - 0x20u; }

bool isRealSeparator(wchar_t c) {
  return c == L'\n' || c == L'\r' || c == L'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool isBoostSeparator(wchar_t c) {
  const std::uint32_t low = code(c) & 0xFFFF;
  return c == L'\n' || c == L'\r' || c == L'\f' || low == 0x85 || low == 0x2028 || low == 0x2029;
}

// The first unusual character in [from, end), or end. Plain text has one or two per
// line, so the stretches between are skipped sixteen characters at a time.
const wchar_t* findUnusual(const wchar_t* from, const wchar_t* end) {
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi32(0x20);
  const __m128i above = _mm_set1_epi32(0x7E);
  // One bit for each of four characters (code points above 0x7FFFFFFF compare as negative).
  auto unusual = [&](const wchar_t* at) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_cmplt_epi32(chars, below), _mm_cmpgt_epi32(chars, above)))));
  };
  for (; end - from >= 16; from += 16) {
    const unsigned found = unusual(from) | unusual(from + 4) << 4 | unusual(from + 8) << 8 | unusual(from + 12) << 12;
    if (found != 0) return from + __builtin_ctz(found);
  }
#endif
  while (from < end && !isUnusual(*from)) ++from;
  return from;
}

// "$" of the expressions at `at` (at > 0): see QV_LINE_END.
bool isLineEnd(const std::wstring& text, std::size_t at) {
  if (at == text.size()) return true;
  const wchar_t c = text[at];
  return c == L'\r' || c == L'\f' || c == 0x85 || c == 0x2028 || c == 0x2029 || (c == L'\n' && text[at - 1] != L'\r');
}

// The first "$" at or after `from` (from > 0).
std::size_t nextLineEnd(const std::wstring& text, std::size_t from) {
  const wchar_t* const data = text.data();
  const wchar_t* const end = data + text.size();
  for (const wchar_t* at = findUnusual(data + from, end); at != end; at = findUnusual(at + 1, end)) {
    const auto offset = static_cast<std::size_t>(at - data);
    if (isLineEnd(text, offset)) return offset;
  }
  return text.size();
}

// Maps offsets in the text (code points) to positions in the view, where a character
// outside the BMP takes two UTF-16 units and "\r\n" is one block separator. Offsets
// must be asked in increasing order; the work is linear in the text overall.
class ViewPositions {
 public:
  explicit ViewPositions(const std::wstring& text) : m_text(text) {}

  int at(std::size_t offset) {
    if (offset > m_counted) {
      count(m_text.data() + m_counted, m_text.data() + offset);
      m_counted = offset;
    }
    return static_cast<int>(offset + m_surrogatePairs - m_joinedBreaks);
  }

 private:
  // "\r\n" pairs whose '\r' lies in [begin, end), and characters beyond U+FFFF (those
  // above 0x7FFFFFFF compare as negative). The text goes on after end (at least with the
  // string's terminator), so the '\n' after a last '\r' can be read. Four characters at
  // a time and without branches: a character is counted in each vector lane as -1.
  void count(const wchar_t* begin, const wchar_t* end) {
#if defined(__SSE2__)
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
#endif
    for (; begin < end; ++begin) {
      m_joinedBreaks += static_cast<std::size_t>(begin[0] == L'\r' && begin[1] == L'\n');
      m_surrogatePairs += static_cast<std::size_t>(code(*begin) > 0xFFFF);
    }
  }

#if defined(__SSE2__)
  // The count in four lanes of -1 each.
  static std::size_t laneSum(__m128i lanes) {
    alignas(16) std::int32_t values[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), lanes);
    std::size_t sum = 0;
    for (const std::int32_t value : values) sum += static_cast<std::size_t>(-static_cast<std::int64_t>(value));
    return sum;
  }
#endif

  const std::wstring& m_text;
  std::size_t m_counted = 0;
  std::size_t m_surrogatePairs = 0;
  std::size_t m_joinedBreaks = 0;
};

// The end of "^\d+\.[\d+\.]*\s{0,2}\w+?." matched at the line start `at`, where an ASCII
// digit stands: the rest of the expression, ".+?$", then runs to the first line end.
// The quantifiers give back in the engine's order: fewer blanks first (a blank is no
// word character, so that never helps), then characters of "[\d+\.]*", where only a
// digit is a word character.
std::size_t headingHeadEnd(const std::wstring& text, std::size_t at) {
  const std::size_t size = text.size();
  std::size_t i = at;
  while (i < size && isDigit(text[i])) ++i;
  if (i == size) return kNoMatch;
  if (text[i] != L'.') return hasFixedClass(text[i]) ? kNoMatch : kAskTheExpression;
  const std::size_t setStart = ++i;
  while (i < size && (isDigit(text[i]) || text[i] == L'+' || text[i] == L'.')) ++i;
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

LabelEnd labelEnd(const std::wstring& text, std::size_t at, const LabelPattern& pattern) {
  const std::size_t size = text.size();
  std::size_t i = at;
  for (const wchar_t* literal = pattern.literal; *literal != L'\0'; ++literal, ++i)
    if (i == size || text[i] != *literal) return {};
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
    if (i == size || text[i] != L']') return {};
    ++i;
  }
  return isLineEnd(text, i) ? LabelEnd{i, group} : LabelEnd{};
}

// The end of the expression's match that starts at `at`, or kNoMatch; the character
// before `at` is visible to "^" and look-behinds.
std::size_t expressionMatchEnd(const std::wstring& text, std::size_t at, const boost::wregex& expression,
                               boost::match_results<Iterator>& match) {
  const Iterator from = text.begin() + static_cast<std::ptrdiff_t>(at);
  const auto flags =
      (at == 0 ? boost::match_default : boost::match_prev_avail | boost::match_not_bob) | boost::match_continuous;
  if (!boost::regex_search(from, text.end(), match, expression, flags, from)) return kNoMatch;
  return static_cast<std::size_t>(match[0].second - text.begin());
}

// The first position after a real line separator at or after `from`, or the text's size.
std::size_t nextHeadingLineStart(const std::wstring& text, std::size_t from) {
  const wchar_t* const data = text.data();
  const wchar_t* const end = data + text.size();
  for (const wchar_t* at = findUnusual(data + from, end); at != end; at = findUnusual(at + 1, end))
    if (isRealSeparator(*at)) return static_cast<std::size_t>(at - data) + 1;
  return text.size();
}

// Calls record(start, end) for every match of the section expression, each searched
// from the end of the one before, in order. Only line starts where a digit (or any
// character outside ASCII) stands can begin one.
template <class Record>
void forEachHeading(const std::wstring& text, Record record) {
  std::optional<boost::wregex> expression;
  boost::match_results<Iterator> match;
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
std::size_t nextLabelLineStart(const std::wstring& text, std::size_t from) {
  const wchar_t* const data = text.data();
  const wchar_t* const end = data + text.size();
  auto startsLine = [&](std::size_t at) {
    return isBoostSeparator(data[at - 1]) && !(data[at - 1] == L'\r' && at < text.size() && data[at] == L'\n');
  };
  if (startsLine(from)) return from;
  for (const wchar_t* at = findUnusual(data + from, end); at != end; at = findUnusual(at + 1, end)) {
    const auto after = static_cast<std::size_t>(at - data) + 1;
    if (isBoostSeparator(*at) && startsLine(after)) return after;
  }
  return std::wstring::npos;
}

// Matches of "^.+?" + label part. As "." also matches line breaks, such a match starts
// at the first line start L at or after the search start, and its label is the first
// place after L where the label part matches. So searching for the label part from
// L + 1 gives the same matches as the whole expression, without its lazy ".+?" stepping
// over every character between two labels. The label part is tried only where its
// first character stands, which the library function finds far faster than the engine.
template <class Record>
void forEachLabel(const std::wstring& text, const LabelPattern& pattern, Record record) {
  std::optional<boost::wregex> expression;
  boost::match_results<Iterator> match;
  const wchar_t* const data = text.data();
  const std::size_t size = text.size();
  for (std::size_t lineStart = 0; lineStart < size;) {
    bool found = false;
    for (const wchar_t* candidate = data + lineStart + 1;
         (candidate = std::wmemchr(candidate, pattern.literal[0], size - static_cast<std::size_t>(candidate - data))) !=
         nullptr;
         ++candidate) {
      const auto at = static_cast<std::size_t>(candidate - data);
      LabelEnd end = labelEnd(text, at, pattern);
      if (end.match == kAskTheExpression) {
        if (!expression) expression.emplace(pattern.expression, boost::regex::perl);
        end = {expressionMatchEnd(text, at, *expression, match), kNoMatch};
        if (end.match != kNoMatch) end.group = static_cast<std::size_t>(match[1].second - text.begin());
      }
      if (end.match == kNoMatch) continue;
      record(at + (pattern.bracketed ? 1 : 0), end.group);
      lineStart = nextLabelLineStart(text, end.match);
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

std::string utf8Of(const std::wstring& text, std::size_t begin, std::size_t end) {
  return encodeUtf8(std::wstring_view(text).substr(begin, end - begin));
}

}  // namespace

SectionIndex buildSectionIndex(const std::wstring& text, const IndexErrorReporter& report) {
  SectionIndex index;
  runReporting(
      [&] {
        ViewPositions positions(text);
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

PageIndex buildPageIndex(const std::wstring& text, const IndexErrorReporter& report) {
  PageIndex pages;
  auto collect = [&](const LabelPattern& pattern) {
    ViewPositions positions(text);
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

}  // namespace rfc

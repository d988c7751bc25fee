#include "rfc/RfcIndex.h"

#include "rfc/TextDecoding.h"

#include <boost/regex.hpp>
#include <cstdint>
#include <cwchar>
#include <exception>

namespace rfc {

namespace {

using Iterator = std::wstring::const_iterator;

// Boost's "$" (and "^") take any character whose low 16 bits are those of a line
// separator (U+12028, U+22029 ...) for one; the view breaks lines only at real ones. So
// "$" is spelled out: before a separator, except between the CR and LF of a "\r\n", or
// at the end of the text. "^" is judged before the engine runs (mayStartNumberedLine),
// and after a match the next line start is right after the real separator it stopped at.
#define QV_LINE_END LR"((?:(?=[\r\f\x{85}\x{2028}\x{2029}])|(?<!\r)(?=\n)|\z))"

const wchar_t kSectionPattern[] = LR"(^\d+\.[\d+\.]*\s{0,2}\w+?.+?)" QV_LINE_END;  // "...+?$"
// The page expressions are "^.+?" followed by a label part; only the label part is
// searched for (see forEachLabel), at the places where its first character stands.
struct LabelPattern {
  const wchar_t* expression;
  wchar_t firstCharacter;
};
const LabelPattern kPageLabel{LR"(\[(Page\s+\d+)\])" QV_LINE_END, L'['};      // "^.+?\[(Page\s+\d+)\]$"
const LabelPattern kFallbackPageLabel{LR"((PAGE\s+\d+))" QV_LINE_END, L'P'};  // "^.+?(PAGE\s+\d+)$"
#undef QV_LINE_END

// "\r\n" pairs whose '\r' lies in [begin, end); the text goes on after end (at least
// with the string's terminator), so the '\n' of the last one can be looked at. Written
// without branches so that the compiler vectorises it.
std::size_t countJoinedBreaks(const wchar_t* begin, const wchar_t* end) {
  std::size_t joined = 0;
  for (const wchar_t* scan = begin; scan < end; ++scan)
    joined += static_cast<std::size_t>((scan[0] == L'\r') & (scan[1] == L'\n'));
  return joined;
}

// Characters that take two UTF-16 units.
std::size_t countOutsideBmp(const wchar_t* begin, const wchar_t* end) {
  // Almost every RFC has none: a quick check of the high bits first.
  std::uint32_t highBits = 0;
  for (const wchar_t* scan = begin; scan < end; ++scan) highBits |= static_cast<std::uint32_t>(*scan) >> 16;
  if (highBits == 0) return 0;
  std::size_t count = 0;
  for (; begin < end; ++begin) count += static_cast<std::uint32_t>(*begin) > 0xFFFF ? 1 : 0;
  return count;
}

// Maps offsets in the text (code points) to positions in the view, where a character
// outside the BMP takes two UTF-16 units and "\r\n" is one block separator. Offsets
// must be asked in increasing order; the work is linear in the text overall.
class ViewPositions {
 public:
  explicit ViewPositions(const std::wstring& text) : m_text(text) {}

  int at(std::size_t offset) {
    if (offset > m_counted) {
      m_joinedBreaks += countJoinedBreaks(m_text.data() + m_counted, m_text.data() + offset);
      m_surrogatePairs += countOutsideBmp(m_text.data() + m_counted, m_text.data() + offset);
      m_counted = offset;
    }
    return static_cast<int>(offset + m_surrogatePairs - m_joinedBreaks);
  }

 private:
  const std::wstring& m_text;
  std::size_t m_counted = 0;
  std::size_t m_surrogatePairs = 0;
  std::size_t m_joinedBreaks = 0;
};

std::size_t offsetOf(const std::wstring& text, Iterator it) { return static_cast<std::size_t>(it - text.begin()); }

// Could a match of an expression that begins with "^\d" start at `at`? True wherever
// one can: a digit (or any non-ASCII character) at the beginning of the text or after a
// character that may end a line. Asked only at those places, the engine finds the same
// matches as when it steps through every character itself, only sooner.
bool mayStartNumberedLine(const std::wstring& text, std::size_t at) {
  const auto c = static_cast<std::uint32_t>(text[at]);
  if (!((c >= L'0' && c <= L'9') || c > 0x7F)) return false;
  if (at == 0) return true;
  const auto before = static_cast<std::uint32_t>(text[at - 1]);
  return before < 0x20 || before == 0x85 || before == 0x2028 || before == 0x2029;
}

// Whether a line [begin, end) may hold a line start besides its first position: any
// control character or non-ASCII character before its last one (the '\r' of a "\r\n"
// ending is its last). Written without branches so that the compiler vectorises it.
bool mayBreakInside(const wchar_t* begin, const wchar_t* end) {
  std::uint32_t unusual = 0;
  for (const wchar_t* scan = begin; scan + 1 < end; ++scan)
    unusual |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(*scan) - 0x20u >= 0x60u);
  return unusual != 0;
}

// Calls record(match, positions) for every match of an expression that begins with
// "^\d", searching on from the end of the previous one with the character before the
// start visible to "^". Lines are found with the library's fast search for '\n'; only
// a line with unusual characters is tried at every position. A match may end inside
// such a line (at a lone CR or a form feed): the search goes on in the same line
// without scanning it again, so the work stays linear in the text.
template <class Record>
void forEachNumberedLine(const std::wstring& text, const boost::wregex& expression, Record record) {
  ViewPositions positions(text);
  boost::match_results<Iterator> match;
  const wchar_t* const data = text.data();
  std::size_t at = 0;
  bool scanned = false;
  std::size_t lineEnd = 0;
  bool everyPosition = false;
  while (at < text.size()) {
    // The rest of a line keeps what was found for the whole of it.
    if (!scanned || at > lineEnd) {
      scanned = true;
      const wchar_t* newline = std::wmemchr(data + at, L'\n', text.size() - at);
      lineEnd = newline != nullptr ? static_cast<std::size_t>(newline - data) : text.size();
      everyPosition = mayBreakInside(data + at, data + lineEnd);
    }
    std::size_t next = lineEnd + 1;
    for (std::size_t candidate = at; candidate < lineEnd; candidate = everyPosition ? candidate + 1 : lineEnd) {
      if (!mayStartNumberedLine(text, candidate)) continue;
      const Iterator from = text.begin() + static_cast<std::ptrdiff_t>(candidate);
      const auto flags = (candidate == 0 ? boost::match_default : boost::match_prev_avail | boost::match_not_bob) |
                         boost::match_continuous;
      if (boost::regex_search(from, text.end(), match, expression, flags, from)) {
        record(match, positions);
        next = offsetOf(text, match[0].second);  // never empty: it holds at least a digit
        break;
      }
    }
    at = next;
  }
}

// Matches of "^.+?" + label, found quickly. As "." also matches line breaks, such a
// match starts at the first line start L at or after the search start, and its label is
// the first place after L where the label part matches. So searching for the label part
// from L + 1 gives the same matches as the whole expression, without its lazy ".+?"
// stepping over every character between two labels.
// The leftmost match of the label part at or after `from`: tried only where its first
// character stands, which the library function finds far faster than the engine's scan.
bool findLabel(const std::wstring& text, Iterator from, const boost::wregex& label, wchar_t firstCharacter,
               boost::match_results<Iterator>& match) {
  const auto flags = boost::match_prev_avail | boost::match_not_bob | boost::match_continuous;
  const wchar_t* const end = text.data() + text.size();
  for (const wchar_t* candidate = text.data() + (from - text.begin());
       (candidate = std::wmemchr(candidate, firstCharacter, static_cast<std::size_t>(end - candidate))) != nullptr;
       ++candidate) {
    const Iterator at = text.begin() + (candidate - text.data());
    if (boost::regex_search(at, text.end(), match, label, flags, at)) return true;
  }
  return false;
}

template <class Record>
void forEachLabel(const std::wstring& text, const LabelPattern& pattern, Record record) {
  const boost::wregex label(pattern.expression, boost::regex::perl);
  static const boost::wregex lineStart(L"^", boost::regex::perl);
  const auto inside = boost::match_prev_avail | boost::match_not_bob;
  ViewPositions positions(text);
  auto flags = boost::match_default;
  Iterator start = text.begin();
  boost::match_results<Iterator> line;
  boost::match_results<Iterator> match;
  while (boost::regex_search(start, text.end(), line, lineStart, flags, start)) {
    const Iterator lineBegin = line[0].first;
    if (lineBegin == text.end()) break;  // ".+?" needs at least one character
    if (!findLabel(text, lineBegin + 1, label, pattern.firstCharacter, match)) break;
    record(match, positions);
    start = match[0].second;
    flags = inside;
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

}  // namespace

SectionIndex buildSectionIndex(const std::wstring& text, const IndexErrorReporter& report) {
  SectionIndex index;
  runReporting(
      [&] {
        const boost::wregex expression(kSectionPattern, boost::regex::perl);
        forEachNumberedLine(text, expression, [&](const boost::wsmatch& match, ViewPositions& positions) {
          const int start = positions.at(offsetOf(text, match[0].first));
          const int end = positions.at(offsetOf(text, match[0].second));
          const int key = static_cast<int>(index.headings.size());
          index.headings.emplace(key, encodeUtf8(std::wstring(match[0].first, match[0].second)));
          index.ranges.emplace_back(start, end);
        });
      },
      report);
  return index;
}

PageIndex buildPageIndex(const std::wstring& text, const IndexErrorReporter& report) {
  PageIndex pages;
  auto collect = [&](const LabelPattern& pattern) {
    forEachLabel(text, pattern, [&](const boost::wsmatch& match, ViewPositions& positions) {
      const int position = positions.at(offsetOf(text, match[1].first));
      pages.emplace(position, encodeUtf8(std::wstring(match[1].first, match[1].second)));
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

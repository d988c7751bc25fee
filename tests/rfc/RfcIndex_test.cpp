#include "rfc/RfcIndex.h"

#include "rfc/TextDecoding.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/TestEnvironment.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/regex.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <locale>
#include <random>

namespace {

std::wstring rfcText(const std::string& name) {
  return rfc::decodeUtf8(rfctest::readFile(qvtest::dataFolder() / "rfc" / name));
}

// The text as decoded for the view, before it is shown: UTF-16 units, line breaks kept.
std::u16string utf16Units(const std::wstring& text) {
  std::u16string units;
  for (const wchar_t ch : text) {
    const auto c = static_cast<char32_t>(ch);
    if (c > 0xFFFF) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  return units;
}

// The text as the view holds it: "\r\n" becomes one separator; UTF-16 units.
std::u16string viewText(const std::wstring& text) {
  std::wstring joined;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) joined += text[i];
  return utf16Units(joined);
}

std::u16string utf16(const std::string& utf8) { return viewText(rfc::decodeUtf8(utf8)); }

// Every heading and label must stand in the view text exactly at its recorded place.
void expectPositionsPointAtTheirText(const std::wstring& text) {
  const std::u16string view = viewText(text);
  const rfc::SectionIndex sections = rfc::buildSectionIndex(text);
  ASSERT_EQ(sections.headings.size(), sections.ranges.size());
  for (const auto& [key, heading] : sections.headings) {
    const auto [start, end] = sections.ranges[static_cast<std::size_t>(key)];
    EXPECT_EQ(view.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)), utf16(heading))
        << heading;
  }
  for (const auto& [position, label] : rfc::buildPageIndex(text))
    EXPECT_EQ(view.substr(static_cast<std::size_t>(position), label.size()), utf16(label)) << label;
}

// View positions of increasing offsets, counted by hand one character at a time.
class HandCountedPositions {
 public:
  explicit HandCountedPositions(const std::wstring& text) : m_text(text) {}
  int at(std::wstring::const_iterator it) {
    for (const auto offset = static_cast<std::size_t>(it - m_text.begin()); m_offset < offset; ++m_offset) {
      const auto ch = static_cast<char32_t>(m_text[m_offset]);
      if (ch == U'\r' && m_offset + 1 < m_text.size() && m_text[m_offset + 1] == L'\n') continue;
      m_units += ch > 0xFFFF ? 2 : 1;
    }
    return m_units;
  }

 private:
  const std::wstring& m_text;
  std::size_t m_offset = 0;
  int m_units = 0;
};

// The page index the plain way: the whole expressions, searched from the end of each
// match, positions counted by hand. The builder must give exactly this.
rfc::PageIndex referencePageIndex(const std::wstring& text) {
  rfc::PageIndex pages;
  for (const wchar_t* pattern : {LR"(^.+?\[(Page\s+\d+)\]$)", LR"(^.+?(PAGE\s+\d+)$)"}) {
    const boost::wregex expression(pattern, boost::regex::perl);
    HandCountedPositions positions(text);
    auto flags = boost::match_default;
    auto start = text.cbegin();
    boost::wsmatch match;
    while (boost::regex_search(start, text.cend(), match, expression, flags, start)) {
      pages.emplace(positions.at(match[1].first), rfc::encodeUtf8(match[1].str()));
      start = match[0].second;
      flags = boost::match_prev_avail | boost::match_not_bob;
    }
    if (!pages.empty()) break;
  }
  return pages;
}

// The section index the plain way, likewise.
rfc::SectionIndex referenceSectionIndex(const std::wstring& text) {
  rfc::SectionIndex index;
  const boost::wregex expression(LR"(^\d+\.[\d+\.]*\s{0,2}\w+?.+?$)", boost::regex::perl);
  HandCountedPositions positions(text);
  auto flags = boost::match_default;
  auto start = text.cbegin();
  boost::wsmatch match;
  while (boost::regex_search(start, text.cend(), match, expression, flags, start)) {
    const int begin = positions.at(match[0].first);
    const int end = positions.at(match[0].second);
    index.headings.emplace(static_cast<int>(index.headings.size()), rfc::encodeUtf8(match[0].str()));
    index.ranges.emplace_back(begin, end);
    start = match[0].second;
    flags = boost::match_prev_avail | boost::match_not_bob;
  }
  return index;
}

void expectSameAsPlainSearch(const std::wstring& text, const std::string& what) {
  EXPECT_EQ(rfc::buildPageIndex(text), referencePageIndex(text)) << what;
  const rfc::SectionIndex sections = rfc::buildSectionIndex(text);
  const rfc::SectionIndex reference = referenceSectionIndex(text);
  EXPECT_EQ(sections.headings, reference.headings) << what;
  EXPECT_EQ(sections.ranges, reference.ranges) << what;
}

// Hands `check` 4,000 texts of up to 30 random pieces each, with what to name them by,
// under the classic locale and, where the system has it, C.UTF-8 (the expressions' character
// classes follow the global locale).
void forRandomPieceTexts(const std::vector<std::wstring>& pieces, unsigned seed,
                         const std::function<void(const std::wstring&, const std::string&)>& check) {
  std::vector<std::locale> locales = {std::locale::classic()};
  try {
    locales.emplace_back("C.UTF-8");
  } catch (const std::runtime_error&) {
  }
  for (const std::locale& locale : locales) {
    const std::locale previous = std::locale::global(locale);
    std::mt19937 random(seed);
    for (int round = 0; round < 4000; ++round) {
      std::wstring text;
      const int length = static_cast<int>(random() % 30);
      for (int i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
      check(text, locale.name() + ": " + rfc::encodeUtf8(text));
    }
    std::locale::global(previous);
  }
}

}  // namespace

TEST(RfcIndex, IndexesEqualThePlainSearchOfTheWholeExpressions) {
  for (const char* name :
       {"rfc1.txt", "rfc20.txt", "rfc791.txt", "rfc2616.txt", "rfc3986.txt", "rfc5661.txt", "rfc8446.txt"})
    expectSameAsPlainSearch(rfcText(name), name);
  const char* const texts[] = {
      "[Page 1]\nx [Page 2]\n",           // a label that starts the text's first line
      "\n[Page 1]\n",                     // ... or a later line
      "a\r\n\r\n[Page 3]\r\nb [Page 4]",  // label at the very end, no line break after it
      "x\f[Page 5]\fy [Page 6]\f",        // form feeds
      "x\ry [Page 7]\r\n",                // a lone CR
      "[Page 8]",                         // nothing before the only label
      "PAGE 1\nfoot PAGE 2\nPAGE 3",
      "",
      "\n\n\n",
      "1. A\n2.\n\nB c\n",  // blanks of "\\s{0,2}" may be line breaks
      "x\f3. After form feed\n",
      "x\r4. After lone CR\r\n",
      "x\xE2\x80\xA8"
      "5. After line separator\n",
      "\xD9\xA3. Arabic-Indic digit\n",
      "1.  A\n1.1 Bb\n12.3.4 Cc\n1.x\n",
  };
  for (const char* sample : texts) expectSameAsPlainSearch(rfc::decodeUtf8(sample), sample);
}

// Texts made of the pieces that decide a match: numbering, blanks of every kind, line
// breaks, labels and their near misses, and characters whose class the locale decides.
// Whatever way the builders take through them, they must find what the plain search
// finds, also under a locale that gives classes beyond ASCII.
TEST(RfcIndex, MixedPiecesIndexAsThePlainSearch) {
  const std::vector<std::wstring> pieces = {L"1",
                                            L"12",
                                            L"0",
                                            L".",
                                            L"+",
                                            L" ",
                                            L"  ",
                                            L"\t",
                                            L"\v",
                                            L"\r\n",
                                            L"\n",
                                            L"\r",
                                            L"\f",
                                            L"A",
                                            L"b",
                                            L"_",
                                            L"-",
                                            L"[",
                                            L"]",
                                            L"Page",
                                            L"PAGE",
                                            L"[Page ",
                                            L"]",
                                            L"x",
                                            L"\u0663",
                                            L"\u00A0",
                                            L"\u2003",
                                            L"\u00E9",
                                            L"\u2028",
                                            L"\u2029",
                                            L"\u0085",
                                            L"\x1C",
                                            L"\x7F",
                                            std::wstring(1, L'\0'),
                                            std::wstring(1, static_cast<wchar_t>(0x1F600))};
  forRandomPieceTexts(pieces, 7, expectSameAsPlainSearch);
}

TEST(RfcIndex, RealRfcsIndexAtTheirViewPositions) {
  for (const char* name : {"rfc1.txt", "rfc20.txt", "rfc791.txt", "rfc2616.txt", "rfc8446.txt"}) {
    SCOPED_TRACE(name);
    expectPositionsPointAtTheirText(rfcText(name));
  }
}

TEST(RfcIndex, LargeRfcHasAllItsPagesAndSections) {
  const std::wstring text = rfcText("rfc5661.txt");
  const rfc::PageIndex pages = rfc::buildPageIndex(text);
  ASSERT_EQ(pages.size(), 617u);
  EXPECT_EQ(pages.begin()->second, "Page 1");
  EXPECT_EQ(pages.rbegin()->second, "Page 617");
  const rfc::SectionIndex sections = rfc::buildSectionIndex(text);
  EXPECT_GT(sections.headings.size(), 900u);
  // "1.  Introduction" keeps its two blanks: its range is 16 long.
  const auto introduction = std::find_if(sections.headings.begin(), sections.headings.end(),
                                         [](const auto& entry) { return entry.second == "1.  Introduction"; });
  ASSERT_NE(introduction, sections.headings.end());
  const auto [start, end] = sections.ranges[static_cast<std::size_t>(introduction->first)];
  EXPECT_EQ(end - start, 16);
  expectPositionsPointAtTheirText(text);
}

TEST(RfcIndex, OldLayoutsAreIndexedAsWritten) {
  const rfc::SectionIndex rfc20 = rfc::buildSectionIndex(rfcText("rfc20.txt"));
  ASSERT_GE(rfc20.headings.size(), 4u);
  EXPECT_EQ(rfc20.headings.at(0), "1. Scope");
  EXPECT_EQ(rfc20.headings.at(3), "4. Legend");
  EXPECT_EQ(rfc20.headings.at(4), "4.1 Control Characters");
  const rfc::PageIndex rfc1 = rfc::buildPageIndex(rfcText("rfc1.txt"));
  EXPECT_EQ(rfc1.size(), 11u);
  EXPECT_EQ(rfc1.begin()->second, "Page 1");
}

TEST(RfcIndex, LineEndingsDoNotChangeViewPositions) {
  // The shared RFCs have "\r\n"; the same text with "\n" must index identically.
  const std::wstring crlf = rfcText("rfc791.txt");
  const std::wstring lf = boost::algorithm::replace_all_copy(crlf, std::wstring(L"\r\n"), std::wstring(L"\n"));
  ASSERT_NE(crlf.size(), lf.size());
  const auto sectionsCrlf = rfc::buildSectionIndex(crlf);
  const auto sectionsLf = rfc::buildSectionIndex(lf);
  EXPECT_EQ(sectionsCrlf.headings, sectionsLf.headings);
  EXPECT_EQ(sectionsCrlf.ranges, sectionsLf.ranges);
  EXPECT_EQ(rfc::buildPageIndex(crlf), rfc::buildPageIndex(lf));
  // Third heading: its code-point offset minus the "\r" before it.
  const std::size_t third = crlf.find(rfc::decodeUtf8(sectionsCrlf.headings.at(2)));
  const auto carriageReturns = std::count(crlf.begin(), crlf.begin() + static_cast<long>(third), L'\r');
  EXPECT_EQ(sectionsCrlf.ranges[2].first, static_cast<int>(third - static_cast<std::size_t>(carriageReturns)));
}

TEST(RfcIndex, SmallTextsFollowTheExpressionsRules) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> headings;
    std::map<int, std::string> pages;
  };
  const Case cases[] = {
      {"empty", "", {}, {}},
      {"fallback upper-case labels",
       "1.  One\nfoot PAGE 3\nmore\nfoot PAGE 4\n",
       {"1.  One"},
       {{13, "PAGE 3"}, {30, "PAGE 4"}}},
      {"bracketed labels win over the fallback", "a [Page 1]\nb PAGE 2\n", {}, {{3, "Page 1"}}},
      {"label must end its line", "[Page 5] and more\nx\n", {}, {}},
      {"numbering forms",
       "3.2.1 Retransmission\n12. Twelve\nnot 1. this\n",
       {"3.2.1 Retransmission", "12. Twelve"},
       {}},
      {"non-BMP characters take two view units",
       "\xF0\x9F\x98\x80\n1.  Hi\n\xF0\x9F\x98\x80 [Page 2]\n",
       {"1.  Hi"},
       {{14, "Page 2"}}},
      {"a lone CR is a line break of its own", "x\r1.  Ab\r\ny [Page 1]\n", {"1.  Ab"}, {{12, "Page 1"}}},
      // ".+?" needs one character after the title's first: a one-letter title runs on.
      {"one-letter title", "1.  A\r\nnext line\r\n", {"1.  A\r\nnext line"}, {}},
      {"zero bytes do not end the text", std::string("\0\n1.  After\n", 12), {"1.  After"}, {}},
  };
  for (const Case& c : cases) {
    const std::wstring text = rfc::decodeUtf8(c.text);
    const rfc::SectionIndex sections = rfc::buildSectionIndex(text);
    std::vector<std::string> headings;
    for (const auto& entry : sections.headings) headings.push_back(entry.second);
    EXPECT_EQ(headings, c.headings) << c.name;
    EXPECT_EQ(rfc::buildPageIndex(text), c.pages) << c.name;
    expectPositionsPointAtTheirText(text);
  }
}

TEST(TextDecoding, InvalidBytesBecomeReplacementCharacters) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"plain", L"plain"},
      {"caf\xC3\xA9", L"caf\u00E9"},
      {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
      {"a\xFF"
       "b",
       L"a\uFFFDb"},
      {"\xC0\xAF", L"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // surrogate: ED cannot go on with A0
      {"\xE2\x82", L"\uFFFD"},                  // cut short at the end
      {"\xE2\x82"
       "x",
       L"\uFFFDx"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(rfc::decodeUtf8(bytes), text);
    if (text.find(L'\uFFFD') == std::wstring::npos) {
      EXPECT_EQ(rfc::encodeUtf8(text), bytes);
    }
  }
}

TEST(TextDecoding, EachMaximalIllFormedSubpartIsOneReplacementCharacter) {
  const wchar_t r = 0xFFFD;
  const std::pair<std::string, std::wstring> cases[] = {
      // Unicode's own example: a, F1 80 80 (cut), E1 80 (cut), C2 (cut), b, 80, c, 80, BF, d.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", {L'a', r, r, r, L'b', r, L'c', r, r, L'd'}},
      {"\xE0\x80\x80", {r, r, r}},         // overlong: E0 needs A0..BF next
      {"\xE0\xA0", {r}},                   // a valid start cut short is one subpart
      {"\xF0\x8F\xBF\xBF", {r, r, r, r}},  // overlong four-byte form
      {"\xF4\x90\x80\x80", {r, r, r, r}},  // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
      {"\xED\x9F\xBF", L"\uD7FF"},
      {"\xC1\xBF", {r, r}},
      {"\xF5\x80", {r, r}},
      {"\xE2\x82\xAC\xE2\x82", {L'\u20AC', r}},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(rfc::decodeUtf8(bytes), text) << ::testing::PrintToString(bytes);
}

// ASCII is copied in blocks of eight bytes: whatever the length of the ASCII around a
// sequence, so wherever it falls in a block, it decodes as on its own.
TEST(TextDecoding, AsciiOfAnyLengthAroundOtherBytesDecodesTheSame) {
  const std::string samples[] = {
      "",     "caf\xC3\xA9",          "\xF0\x9F\x98\x80",           "\xE2\x82",
      "\xFF", "\xC0\xAF\xE2\x82\xAC", std::string("\0\x7F\x80", 3), "abcdefg\xC3\xA9hijklmnopq\xE2\x82"};
  const std::string ascii = "0123456789ABCDEFGHIJ";
  for (const std::string& sample : samples) {
    const std::wstring middle = rfc::decodeUtf8(sample);
    for (std::size_t before = 0; before <= ascii.size(); ++before)
      for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}}) {
        const std::string bytes = ascii.substr(0, before) + sample + ascii.substr(0, after);
        const std::wstring expected = rfc::decodeUtf8(ascii.substr(0, before)) + middle +
                                      std::wstring(ascii.begin(), ascii.begin() + static_cast<std::ptrdiff_t>(after));
        EXPECT_EQ(rfc::decodeUtf8(bytes), expected) << ::testing::PrintToString(bytes);
      }
  }
  EXPECT_EQ(rfc::decodeUtf8(ascii), std::wstring(ascii.begin(), ascii.end()));
}

// The view's UTF-16 is decoded straight from the bytes: it must be the same characters
// as the code points the indexes work on, for any bytes at all, and never written past
// one unit per byte. A reused string gets exactly the fresh result.
TEST(TextDecoding, Utf16AndCodePointsAgreeOnAnyBytes) {
  const auto expectAgreement = [](const std::string& bytes) {
    std::u16string expected;
    for (const wchar_t ch : rfc::decodeUtf8(bytes)) {
      const auto value = static_cast<char32_t>(ch);
      if (value > 0xFFFF) {
        expected += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
        expected += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
      } else {
        expected += static_cast<char16_t>(value);
      }
    }
    std::u16string units(bytes.size() + 1, u'#');  // one unit more, which must stay untouched
    const std::size_t written = rfc::decodeUtf8(bytes, units.data());
    ASSERT_LE(written, bytes.size()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(units.back(), u'#') << ::testing::PrintToString(bytes);
    EXPECT_EQ(units.substr(0, written), expected) << ::testing::PrintToString(bytes);
    std::wstring reused(bytes.size() + 5, L'x');
    rfc::decodeUtf8(bytes, reused);
    EXPECT_EQ(reused, rfc::decodeUtf8(bytes)) << ::testing::PrintToString(bytes);
  };
  // Bytes of every kind: ASCII, continuation bytes, each lead range, bytes that start nothing.
  const unsigned char kinds[] = {'a',  '\r', '\n', 0x00, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                 0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(kinds[random() % sizeof(kinds)]);
    expectAgreement(bytes);
  }
  for (const char* name : {"rfc20.txt", "rfc791.txt", "rfc5661.txt"})
    expectAgreement(rfctest::readFile(qvtest::dataFolder() / "rfc" / name));
  // Long texts are decoded a part at a time: any bytes, wherever they fall against a part's end.
  for (int round = 0; round < 400; ++round) {
    std::string bytes(static_cast<std::size_t>(4000 + random() % 200), 'a');
    for (int i = 0; i < 12; ++i) bytes += static_cast<char>(kinds[random() % sizeof(kinds)]);
    bytes += std::string(random() % 9000, 'b');
    for (int i = 0; i < 12; ++i) bytes += static_cast<char>(kinds[random() % sizeof(kinds)]);
    expectAgreement(bytes);
  }
  expectAgreement("\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF \xE2\x82\xAC");
}

TEST(TextDecoding, ALeadingByteOrderMarkIsDroppedSoIndexAndViewAgree) {
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(rfc::decodeUtf8(bom + "ab"), L"ab");
  EXPECT_EQ(rfc::decodeUtf8(bom), L"");
  EXPECT_EQ(rfc::decodeUtf8(bom + bom + "ab"), L"ab");
  EXPECT_EQ(rfc::decodeUtf8("a" + bom + "b"), L"a\uFEFFb");  // inside the text it is a character

  // A heading on the first line is found, at position 0, and the rest stay where the
  // view (which has no mark either) shows them.
  const std::wstring text = rfc::decodeUtf8(bom + "1.  Introduction\r\n\r\n2.  Terms\r\nend [Page 1]\r\n");
  const rfc::SectionIndex sections = rfc::buildSectionIndex(text);
  ASSERT_EQ(sections.headings.size(), 2u);
  EXPECT_EQ(sections.headings.at(0), "1.  Introduction");
  EXPECT_EQ(sections.ranges[0], std::make_pair(0, 16));
  EXPECT_EQ(sections.ranges[1], std::make_pair(18, 27));
  EXPECT_EQ(rfc::buildPageIndex(text), (rfc::PageIndex{{33, "Page 1"}}));
}

TEST(RfcIndex, OnlyRealLineSeparatorsBeginOrEndALine) {
  // Characters above U+FFFF whose low 16 bits are a separator's break no line in the view.
  const std::string u12028 = "\xF0\x92\x80\xA8";  // U+12028
  const std::string u22029 = "\xF0\xA2\x80\xA9";  // U+22029
  const std::string u10085 = "\xF0\x90\x82\x85";  // U+10085
  struct Case {
    std::string text;
    std::vector<std::string> headings;
    std::map<int, std::string> pages;
  };
  const Case cases[] = {
      {"x" + u12028 + "5. Not a heading\n", {}, {}},
      {"x" + u22029 + "5. Not a heading\n", {}, {}},
      {"x" + u10085 + "5. Not a heading\n", {}, {}},
      {"1. Title" + u12028 + "goes on\n", {"1. Title" + u12028 + "goes on"}, {}},
      {"foot [Page 3]" + u22029 + "more\nfoot [Page 4]\n", {}, {{26, "Page 4"}}},
      {"x\xE2\x80\xA8"
       "5. After a real separator\n",
       {"5. After a real separator"},
       {}},
      {"1. Real\xE2\x80\xA9next\n", {"1. Real"}, {}},
  };
  for (const Case& c : cases) {
    const std::wstring text = rfc::decodeUtf8(c.text);
    std::vector<std::string> headings;
    for (const auto& entry : rfc::buildSectionIndex(text).headings) headings.push_back(entry.second);
    EXPECT_EQ(headings, c.headings) << c.text;
    EXPECT_EQ(rfc::buildPageIndex(text), c.pages) << c.text;
    expectPositionsPointAtTheirText(text);
  }
}

TEST(RfcIndex, LinesEndingInALoneCrOrFormFeedIndexAsTheirLfForms) {
  // Many headings in one '\n'-less stretch: each found once, where the plain search finds it.
  for (const char* end : {"\r", "\f"}) {
    std::string sample;
    for (int i = 1; i <= 300; ++i) sample += std::to_string(i) + ". Heading " + std::to_string(i) + end + "text" + end;
    const std::wstring text = rfc::decodeUtf8(sample);
    const rfc::SectionIndex sections = rfc::buildSectionIndex(text);
    EXPECT_EQ(sections.headings.size(), 300u);
    expectSameAsPlainSearch(text, std::string("lines ending in ") + (end[0] == '\r' ? "CR" : "FF"));
  }
}

namespace {

// The builders over the view's UTF-16 text find what they find over the code points, at
// the same view positions (where those differ from the plain search, on purpose, too).
void expectUtf16SameAsCodePoints(const std::wstring& text, const std::string& what) {
  const std::u16string units = utf16Units(text);
  EXPECT_EQ(rfc::buildPageIndex(units), rfc::buildPageIndex(text)) << what;
  const rfc::SectionIndex sections = rfc::buildSectionIndex(units);
  const rfc::SectionIndex reference = rfc::buildSectionIndex(text);
  EXPECT_EQ(sections.headings, reference.headings) << what;
  EXPECT_EQ(sections.ranges, reference.ranges) << what;
}

}  // namespace

// Characters beyond the BMP are two units in the view's text: before a heading or label
// they shift nothing, inside one they are kept whole, and those the engine takes for a
// line separator by their low 16 bits (U+12028, U+10085 ...) start a label's line there too.
TEST(RfcIndex, TheViewsUtf16TextIndexesAsItsCodePoints) {
  for (const char* name :
       {"rfc1.txt", "rfc20.txt", "rfc791.txt", "rfc2616.txt", "rfc3986.txt", "rfc5661.txt", "rfc8446.txt"})
    expectUtf16SameAsCodePoints(rfcText(name), name);
  const std::vector<std::wstring> pieces = {
      L"1",          L"12",         L".",          L"+",          L" ",          L"\t",        L"\r\n",
      L"\n",         L"\r",         L"\f",         L"A",          L"b",          L"[Page ",    L"PAGE ",
      L"]",          L"x",          L"\u0663",     L"\u00A0",     L"\u2028",     L"\u0085",    L"\x1C",
      L"\U0001F600", L"\U00012028", L"\U00012029", L"\U00010085", L"\U0001000A", L"\U0001D7CE"};
  forRandomPieceTexts(pieces, 11, expectUtf16SameAsCodePoints);
  for (const char* sample :
       {"x\xF0\x92\x80\xA8[Page 1]\n", "1. \xF0\x9F\x98\x80 Smile\r\n\xF0\x9F\x98\x80 [Page 2]\r\n",
        "2.\xF0\x9D\x9F\x8E Bold digit\n"})
    expectUtf16SameAsCodePoints(rfc::decodeUtf8(sample), sample);
}

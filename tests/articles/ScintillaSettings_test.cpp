// The editor settings file as the exact message sequence it sends: every key in its
// fixed order with its default when missing, the odd readings kept on purpose, the three
// messages held back, and the fall-back to config.xml.

#include "articles/ScintillaSettings.h"

#include "tests/articles/ScintillaTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <array>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using articles::ScintillaSettings;
using articles_test::propertyFile;
using articles_test::ScintillaRecorder;
using articles_test::writeFile;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Elements = std::vector<std::pair<std::string, std::string>>;
using Messages = std::vector<std::string>;

class ScintillaSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { userFolder = articles_test::isolateUserFolder(); }

  // Applies a settings file with these elements; the recorded messages.
  Messages apply(const Elements& elements) {
    const auto path = writeFile(userFolder / "Scintilla.xml", propertyFile(elements));
    ScintillaRecorder recorder;
    ScintillaSettings settings(recorder.sender());
    applied = settings.Apply(path);
    return recorder.messages;
  }

  // Only the style messages (fore, back, bold ... case) sent for a settings file.
  Messages commonStyles(const Elements& elements) {
    static const std::set<int> styleMessages = {2051, 2052, 2053, 2054, 2055, 2056, 2057, 2059, 2060, 2074, 2099};
    Messages styles;
    for (const auto& message : apply(elements)) {
      if (styleMessages.count(std::stoi(message.substr(0, message.find('(')))) != 0) styles.push_back(message);
    }
    return styles;
  }

  std::filesystem::path userFolder;
  bool applied = false;
};

// Marker definitions for one column of the fold-marker table (markers 31, 30, 29, 28, 25, 26, 27).
Messages foldMarkers(const std::array<int, 7>& symbols) {
  const std::array<int, 7> markers = {31, 30, 29, 28, 25, 26, 27};
  Messages messages;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const std::string marker = std::to_string(markers[i]);
    messages.push_back("2040(" + marker + "," + std::to_string(symbols[i]) + ")");
    messages.push_back("2041(" + marker + ",16777215)");
    messages.push_back("2042(" + marker + ",8421504)");
  }
  return messages;
}

const std::array<int, 7> kBoxMarkers = {14, 12, 9, 10, 13, 15, 11};
const std::array<int, 7> kCircleMarkers = {20, 18, 9, 16, 19, 21, 17};

Messages concat(std::initializer_list<Messages> parts) {
  Messages all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace

TEST_F(ScintillaSettingsTest, EmptyFileSendsEveryKeyAsItsDefaultInOrder) {
  const Messages expected = concat({
      {"2058(0,0)", "2050(0,0)", "2005(0,0)"},
      // scroll (no scroll width: the component aborts on 0), white space, mouse, line ends
      {"2130(0,0)", "2280(0,0)", "2397(0,0)", "2277(0,0)", "2021(0,0)", "2084(0,0)", "2085(0,0)", "2384(0,0)",
       "2031(0,0)", "2356(0,0)"},
      // common styles: both bounds missing apply style 0 (black on white, mixed case)
      {"2050(0,0)", "2090(0,0)", "2051(0,0)", "2052(0,16777215)", "2060(0,0)"},
      // caret, selection (flag 1 with a black colour), hot spots
      {"2069(0,0)", "2096(0,0)", "2098(0,0)", "2470(0,0)", "2076(0,0)", "2188(0,0)", "2458(0,0)", "2067(1,0)",
       "2068(1,0)", "2478(0,0)", "2480(0,0)", "2410(0,0)", "2411(0,0)", "2412(0,0)", "2421(0,0)", "2388(0,0)"},
      // margins
      {"2155(0,0)", "2157(0,0)", "2240(0,0)", "2242(0,0)", "2244(0,0)", "2246(0,0)", "2240(1,0)", "2242(1,0)",
       "2244(1,0)", "2246(1,0)", "2240(2,0)", "2242(2,0)", "2244(2,0)", "2246(2,0)", "2290(0,0)", "2291(0,0)"},
      // tabs and indentation, printing
      {"2036(0,0)", "2124(0,0)", "2122(0,0)", "2260(0,0)", "2262(0,0)", "2132(0,0)", "2134(0,0)", "2146(0,0)",
       "2148(0,0)", "2406(0,0)"},
      // folding: an empty style name takes the box markers; empty properties
      {"2233(0,0)"},
      foldMarkers(kBoxMarkers),
      {"4004(\"fold\",\"\")", "4004(\"fold.compact\",\"\")", "4004(\"fold.comment\",\"\")"},
      // wrapping and edge, drawing and characters (empty sets, never null)
      {"2268(0,0)", "2460(0,0)", "2462(0,0)", "2464(0,0)", "2272(0,0)", "2363(0,0)", "2361(0,0)", "2365(0,0)",
       "2371(0,0)", "2039(0,0)", "2035(0,0)", "2284(0,0)", "2037(0,0)", "2077(0,\"\")", "2443(0,\"\")"},
  });
  EXPECT_THAT(apply({}), ElementsAreArray(expected));
  EXPECT_TRUE(applied);
}

TEST_F(ScintillaSettingsTest, FullFileSendsEveryValueWithItsReading) {
  const Elements full = {
      {"scroll.h.scrollbar.visible", "true"},
      {"scroll.v.scrollbar.visible", "TRUE"},
      {"scroll.x.offset", "5"},
      {"scroll.width", "640"},
      {"scroll.endatlastline", "true"},
      {"whitespace.view", "true"},
      {"whitespace.use.colour.fore", "#102030"},
      {"whitespace.use.colour.back", "3"},
      {"mouse.down.capture", "true"},
      {"line.eol.mode", "true"},
      {"line.eol.view", "true"},
      {"text.style.bits", "7"},
      {"style.common.start", "33"},
      {"style.common.end", "34"},
      {"style.33", "fore:#FF0000"},
      {"style.34", "back:#0000FF,font:Courier New,size:12,bold,notitalic,case:u"},
      {"caret.fore", "#00FF00"},
      {"caret.line.visible", "true"},
      {"caret.line.back", "#FFFFE0"},
      {"caret.line.back.alpha", "128"},
      {"caret.period", "500"},
      {"caret.width", "2"},
      {"caret.sticky", "true"},
      {"sel.colour.fore", "#FFFFFF"},
      {"sel.colour.back", "#3399FF"},
      {"sel.alpha", "256"},
      {"sel.eolfilled", "true"},
      {"hotspot.active.use.colour.fore", "#0000FF"},
      {"hotspot.active.use.colour.back", "#FFFFFF"},
      {"hotspot.active.underline", "true"},
      {"hotspot.singleline", "true"},
      {"control.char.symbol", "true"},
      {"margin.left", "3"},
      {"margin.right", "4"},
      {"margin.0.type", "1"},
      {"margin.0.visible", "true"},
      {"margin.0.width", "40"},
      {"margin.0.mask", "0"},
      {"margin.0.sensitive", "false"},
      {"margin.1.type", "0"},
      {"margin.1.visible", "false"},
      {"margin.1.width", "16"},
      {"margin.1.mask", "1"},
      {"margin.2.type", "0"},
      {"margin.2.visible", "true"},
      {"margin.2.width", "14"},
      {"margin.2.mask", "-33554432"},
      {"margin.2.sensitive", "true"},
      {"margin.fold.colour", "#E0E0E0"},
      {"margin.fold.use.colour", "true"},
      {"margin.fold.highlight.colour", "#FFFFFF"},
      {"margin.fold.use.highlight.colour", "#000001"},
      {"tab.width", "4"},
      {"tab.use", "true"},
      {"indent.width", "2"},
      {"indent.tab.indent", "true"},
      {"indent.backspace.unindent", "true"},
      {"indent.indentation.guide.view", "true"},
      {"indent.highlight.guide", "true"},
      {"print.magnification", "2"},
      {"print.colour.mode", "true"},
      {"print.wrap.mode", "true"},
      {"fold.flags", "16"},
      {"fold.style", "circle"},
      {"fold.fold", "1"},
      {"fold.compact", "0"},
      {"fold.comment", "1"},
      {"line.wrap.mode", "true"},
      {"line.wrap.visual.flags", "true"},
      {"line.wrap.visual.flags.location", "true"},
      {"line.wrap.startindent", "4"},
      {"line.wrap.layout.cache", "2"},
      {"line.wrap.split", "true"},
      {"line.edge.mode", "true"},
      {"line.edge.column", "80"},
      {"line.edge.back", "#C0C0C0"},
      {"popup.use", "false"},
      {"use.palette", "true"},
      {"buffered.draw", "true"},
      {"two.phase.draw", "true"},
      {"code.page", "65001"},
      {"word.chars", "abc_"},
      {"whitespace.chars", "-"},
  };
  const Messages expected = concat({
      {"2058(0,0)", "2050(0,0)", "2005(0,0)"},
      {"2130(1,0)", "2280(1,0)", "2397(5,0)", "2274(640,0)", "2277(1,0)"},
      // the white-space colour goes in as the flag; the back key is read as an integer
      {"2021(1,0)", "2084(3153936,0)", "2085(3,0)", "2384(1,0)", "2031(1,0)", "2356(1,0)"},
      {"2050(0,0)", "2090(7,0)"},
      // style 33: fore only, so a white background; style 34: back only, so black text
      {"2051(33,255)", "2052(33,16777215)", "2060(33,0)"},
      {"2056(34,\"Courier New\")", "2055(34,12)", "2051(34,0)", "2052(34,16711680)", "2053(34,1)", "2054(34,0)",
       "2060(34,1)"},
      {"2069(65280,0)", "2096(1,0)", "2098(14745599,0)", "2470(128,0)", "2076(500,0)", "2188(2,0)", "2458(1,0)"},
      {"2067(1,16777215)", "2068(1,16750899)", "2478(256,0)", "2480(1,0)"},
      {"2410(16711680,0)", "2411(16777215,0)", "2412(1,0)", "2421(1,0)", "2388(1,0)"},
      // margin 1 is not visible, so its width is 0 whatever its width key says
      {"2155(0,3)", "2157(0,4)", "2240(0,1)", "2242(0,40)", "2244(0,0)", "2246(0,0)", "2240(1,0)", "2242(1,0)",
       "2244(1,1)", "2246(1,0)", "2240(2,0)", "2242(2,14)", "2244(2,-33554432)", "2246(2,1)"},
      // fold margin: (flag, colour); highlight: (second value, first value)
      {"2290(1,14737632)", "2291(65536,16777215)"},
      {"2036(4,0)", "2124(1,0)", "2122(2,0)", "2260(1,0)", "2262(1,0)", "2132(1,0)", "2134(1,0)"},
      // a magnification read as a boolean: 2 is not "true"
      {"2146(0,0)", "2148(1,0)", "2406(1,0)", "2233(16,0)"},
      foldMarkers(kCircleMarkers),
      {"4004(\"fold\",\"1\")", "4004(\"fold.compact\",\"0\")", "4004(\"fold.comment\",\"1\")"},
      // no line split (2289): a setting never edits the text
      {"2268(1,0)", "2460(1,0)", "2462(1,0)", "2464(4,0)", "2272(2,0)", "2363(1,0)", "2361(80,0)", "2365(12632256,0)"},
      {"2371(0,0)", "2039(1,0)", "2035(1,0)", "2284(1,0)", "2037(65001,0)", "2077(0,\"abc_\")", "2443(0,\"-\")"},
  });
  EXPECT_THAT(apply(full), ElementsAreArray(expected));
}

TEST_F(ScintillaSettingsTest, OddReadingsAreKept) {
  struct Case {
    const char* key;
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {"line.eol.mode", "1", "2031(0,0)"},  // only "true" selects CR; LF cannot be reached
      {"line.eol.mode", "True", "2031(1,0)"}, {"print.magnification", "true", "2146(1,0)"},
      {"tab.width", " 12px", "2036(12,0)"},   {"caret.fore", "ff0000", "2069(0,0)"},  // no leading '#'
      {"code.page", "abc", "2037(0,0)"},
  };
  for (const Case& c : cases) {
    const Messages sent = apply({{c.key, c.text}});
    const unsigned id = static_cast<unsigned>(std::stoul(c.expected.substr(0, 4)));
    ScintillaRecorder filter;
    filter.messages = sent;
    EXPECT_THAT(filter.only(id), ElementsAre(c.expected)) << c.key << " = " << c.text;
  }
}

TEST_F(ScintillaSettingsTest, CommonStyleRangeIsInclusiveAndBounded) {
  const auto styleNumbersOf = [](const Messages& styles) {
    std::vector<int> numbers;
    for (const auto& message : styles) {
      if (message.rfind("2051(", 0) == 0) numbers.push_back(std::stoi(message.substr(5)));
    }
    return numbers;
  };
  EXPECT_THAT(styleNumbersOf(commonStyles({{"style.common.start", "32"}, {"style.common.end", "38"}})),
              ElementsAre(32, 33, 34, 35, 36, 37, 38));
  EXPECT_THAT(styleNumbersOf(commonStyles({{"style.common.start", "40"}, {"style.common.end", "38"}})), IsEmpty());
  // Style numbers stay within the component's 0 to 255: a huge end would otherwise make it
  // allocate that many styles.
  const auto bounded = styleNumbersOf(commonStyles({{"style.common.start", "-3"}, {"style.common.end", "99999999"}}));
  ASSERT_EQ(bounded.size(), 256u);
  EXPECT_EQ(bounded.front(), 0);
  EXPECT_EQ(bounded.back(), 255);
}

TEST_F(ScintillaSettingsTest, StyleFlagsAreSentOnlyWhenTheStyleSaysSo) {
  const Elements elements = {{"style.common.start", "5"},
                             {"style.common.end", "5"},
                             {"style.5", "underlined,noteolfilled,visible:yes,changeable,case:l,size:0,font:"}};
  EXPECT_THAT(commonStyles(elements), ElementsAre("2051(5,0)", "2052(5,16777215)", "2059(5,1)", "2057(5,0)",
                                                  "2074(5,0)", "2099(5,1)", "2060(5,2)"));
  EXPECT_THAT(commonStyles({{"style.0", "case:m"}}), ElementsAre("2051(0,0)", "2052(0,16777215)", "2060(0,1)"));
}

TEST_F(ScintillaSettingsTest, FoldStyleNamesAreCaseSensitive) {
  const auto markersFor = [this](const char* style) {
    ScintillaRecorder filter;
    filter.messages = apply({{"fold.style", style}});
    return filter.only(2040);
  };
  const auto definitions = [](const Messages& all) {
    Messages only;
    for (const auto& message : all) {
      if (message.rfind("2040(", 0) == 0) only.push_back(message);
    }
    return only;
  };
  EXPECT_THAT(markersFor("arrow"), ElementsAreArray(definitions(foldMarkers({6, 2, 5, 5, 5, 5, 5}))));
  EXPECT_THAT(markersFor("plus"), ElementsAreArray(definitions(foldMarkers({7, 8, 5, 5, 5, 5, 5}))));
  EXPECT_THAT(markersFor("circle"), ElementsAreArray(definitions(foldMarkers(kCircleMarkers))));
  EXPECT_THAT(markersFor("Circle"), ElementsAreArray(definitions(foldMarkers(kBoxMarkers))));
}

TEST_F(ScintillaSettingsTest, MissingFileReadsTheKeysFromConfigXml) {
  writeFile(userFolder / "config.xml", propertyFile({{"tab.width", "7"}, {"code.page", "65001"}}));
  ScintillaRecorder recorder;
  ScintillaSettings settings(recorder.sender());
  EXPECT_TRUE(settings.Apply(userFolder / "Scintilla.xml"));
  EXPECT_THAT(recorder.only(2036), ElementsAre("2036(7,0)"));
  EXPECT_THAT(recorder.only(2037), ElementsAre("2037(65001,0)"));
}

TEST_F(ScintillaSettingsTest, NothingIsSentWhenNoFileLoads) {
  // A malformed settings file, and a missing one with no config.xml to fall back to (the
  // test program has no default copy beside it).
  const auto malformed = writeFile(userFolder / "Scintilla.xml", "<Settings><tab.width>4</Settings>");
  for (const auto& path : {malformed, userFolder / "absent.xml"}) {
    ScintillaRecorder recorder;
    ScintillaSettings settings(recorder.sender());
    EXPECT_FALSE(settings.Apply(path)) << path;
    EXPECT_THAT(recorder.messages, IsEmpty()) << path;
  }
}

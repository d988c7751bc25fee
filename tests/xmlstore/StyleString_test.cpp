/*
 * Tests the style strings kept in settings: comma-separated items that are either flags, such as
 * bold or notbold, or name:value pairs. Each case writes a small settings file, loads it and asks
 * the document for one item under a key. Flags have three states, so that an item which is absent
 * can be told from one that is switched off. Parsed styles are cached by key, and loading a file
 * has to clear them, which the table-driven tests rely on when they reuse the key "style".
 */
#include "tests/xmlstore/PropertyDocumentFixture.h"

using boost::logic::indeterminate;
using boost::logic::tribool;

namespace {

using StyleStringTest = SettingsFileTest;

// tribool has no equality that yields bool for indeterminate: compare by state.
std::string stateOf(tribool value) {
  // This test must come first, because an indeterminate tribool counts as false in a condition and
  // would be reported as "false".
  if (indeterminate(value)) return "indeterminate";
  return value ? "true" : "false";
}

// One style string, the flag to ask for and the state expected, spelled as stateOf() returns it.
struct FlagCase {
  const char* style;
  const char* flag;
  const char* expected;
};

}  // namespace

TEST_F(StyleStringTest, FlagsFirstOccurrenceAndTheNotPrefix) {
  // A leading "not" is removed and turns the flag off. Thus "notable" answers false for "able" and
  // nothing for "notable". In " notbold" the space hides the prefix, so the item remains a flag
  // called notbold.
  const FlagCase cases[] = {
      {"bold,notbold", "bold", "true"},  // the first occurrence wins
      {"notbold", "bold", "false"},
      {"notable", "able", "false"},
      {"notable", "notable", "indeterminate"},
      {" notbold", "notbold", "true"},      // the prefix test runs before trimming
      {"not", "not", "true"},               // "not" alone is a flag named not
      {"visible:yes", "visible", "false"},  // only "true" is true
      {"visible:TRUE", "visible", "false"},
      {"visible", "visible", "true"},
      {"notvisible", "visible", "false"},
      {"italic: true ", "italic", "true"},
      {",,bold,,", "bold", "true"},
      {"eolfilled;underlined", "eolfilled;underlined", "true"},  // only ',' separates
      {"", "bold", "indeterminate"},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " / " + c.flag);
    loadValues({{"style", c.style}});
    EXPECT_EQ(stateOf(m_document->GetStyleFlag("style", c.flag)), c.expected);
  }
}

TEST_F(StyleStringTest, AccessorsAndTheirDefaults) {
  // The spaces around names, colons and values are deliberate: they must be trimmed, while the one
  // inside "Courier New" must stay.
  loadValues({{"full",
               " fore : #00FF00 ,back:#0000ff,font:Courier New,size:-3,case:l,italic,notunderlined,"
               "eolfilled:true,visible:false,changeable"},
              {"bare", "bold"},
              {"odd", "fore:red,back:,size:12pt,case:m,font:a:b"},
              {"sizes", "size:+12"},
              {"upper", "fore:#FF0000"}});
  EXPECT_EQ(m_document->GetStyleFore("full"), 0x00FF00u);
  // #0000ff is pure blue, which sits in the top byte of the result.
  EXPECT_EQ(m_document->GetStyleBack("full"), 0xFF0000u);
  EXPECT_EQ(m_document->GetStyleFont("full"), "Courier New");
  EXPECT_EQ(m_document->GetStyleSize("full"), -3);
  // An "l" gives false here, any other value gives true, and no case item gives indeterminate.
  EXPECT_EQ(stateOf(m_document->GetStyleCase("full")), "false");
  EXPECT_EQ(stateOf(m_document->GetStyleItalic("full")), "true");
  EXPECT_EQ(stateOf(m_document->GetStyleUnderlined("full")), "false");
  EXPECT_EQ(stateOf(m_document->GetStyleEolFilled("full")), "true");
  EXPECT_EQ(stateOf(m_document->GetStyleVisible("full")), "false");
  EXPECT_EQ(stateOf(m_document->GetStyleChangeable("full")), "true");
  EXPECT_EQ(stateOf(m_document->GetStyleBold("full")), "indeterminate");

  // Absent items: black, white, "", -1, indeterminate.
  for (const char* key : {"bare", "missing"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(m_document->GetStyleFore(key), 0u);
    EXPECT_EQ(m_document->GetStyleBack(key), 0xFFFFFFu);
    EXPECT_EQ(m_document->GetStyleFont(key), "");
    EXPECT_EQ(m_document->GetStyleSize(key), -1);
    EXPECT_EQ(stateOf(m_document->GetStyleCase(key)), "indeterminate");
  }

  // Present but unusable: colours 0, size -1; case is true for anything but "l".
  EXPECT_EQ(m_document->GetStyleFore("odd"), 0u);
  // An empty back item gives 0, not the white returned when the item is absent, so presence alone
  // rules out the default.
  EXPECT_EQ(m_document->GetStyleBack("odd"), 0u);
  EXPECT_EQ(m_document->GetStyleSize("odd"), -1);
  EXPECT_EQ(stateOf(m_document->GetStyleCase("odd")), "true");
  EXPECT_EQ(m_document->GetStyleFont("odd"), "a:b") << "further ':' belong to the value";
  EXPECT_EQ(m_document->GetStyleSize("sizes"), 12);
  EXPECT_EQ(m_document->GetStyleFore("upper"), 255u);
}

TEST_F(StyleStringTest, SizeTakesOnlyAWholeSignedNumber) {
  // GetInt would read 12 from "12pt", but here any leftover text makes the size -1. So does
  // 99999999999, which does not fit in a 32-bit int. As -1 is also the answer for an absent size,
  // callers cannot tell the two apart.
  const std::pair<const char*, int> cases[] = {
      {"size:12", 12},  {"size:-3", -3},          {"size:12pt", -1}, {"size:", -1},
      {"size:1.5", -1}, {"size:99999999999", -1}, {"size: 7 ", 7},   {"size:0x10", -1},
  };
  for (const auto& [style, expected] : cases) {
    SCOPED_TRACE(style);
    loadValues({{"style", style}});
    EXPECT_EQ(m_document->GetStyleSize("style"), expected);
  }
}

TEST_F(StyleStringTest, NonAsciiFontNamesSurvive) {
  // Bytes above 0x7F must pass through splitting and trimming unchanged, and the item after the
  // comma must still be cut off.
  loadValues({{"style", "font:\xE5\xAE\x8B\xE4\xBD\x93,size:9"}});
  EXPECT_EQ(m_document->GetStyleFont("style"), "\xE5\xAE\x8B\xE4\xBD\x93");
}

TEST_F(StyleStringTest, CacheIsDroppedByLoadingAnotherFile) {
  loadValues({{"style", "fore:#0000ff"}});
  EXPECT_EQ(m_document->GetStyleFore("style"), 0xFF0000u);
  // Without clearing the cache this would still return 0xFF0000 from the first file.
  loadValues({{"style", "fore:#00ff00"}});
  EXPECT_EQ(m_document->GetStyleFore("style"), 0x00FF00u) << "the same key, a new file";
  // The same bad key is used twice, so the second throw shows that the first failure left no
  // cached style behind.
  EXPECT_THROW(m_document->ParseStyle("bad["), xmlstore::CXmlError);
  EXPECT_THROW(m_document->GetStyleFore("bad["), xmlstore::CXmlError) << "the error is not cached away";
}

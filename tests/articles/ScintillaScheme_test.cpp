// A scheme file as the messages it sends: lexer, keyword lists (expanded, list 1 never,
// empty lists never), styles 0 to 129, then a recolouring; and every refusal sends nothing.

#include "articles/ScintillaSettings.h"
#include "tests/articles/ScintillaTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using articles::ScintillaSettings;
using articles_test::propertyFile;
using articles_test::ScintillaRecorder;
using articles_test::writeFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class ScintillaSchemeTest : public ::testing::Test {
 protected:
  // The scheme folder sits one level below the fresh folder, so that a test can place a file
  // outside it and still stay within its own area.
  void SetUp() override {
    articles_test::isolateUserFolder();
    folder = qvtest::freshFolder() / "Scheme";
    std::filesystem::create_directories(folder);
  }

  bool apply(const std::string& language) {
    // Each call works with new settings, but the recorder belongs to the fixture, so the messages
    // of several calls in one test add up.
    ScintillaSettings settings(recorder.sender(), folder);
    return settings.ApplyScheme(language);
  }

  std::filesystem::path folder;
  ScintillaRecorder recorder;
};

}  // namespace

TEST_F(ScintillaSchemeTest, SendsLexerKeywordsStylesThenRecolours) {
  // References expand within references: keywords becomes "int long char", and keywords.4 puts
  // that, its own two spaces and "int long" together. List 3 expands to nothing and is dropped
  // like the empty list 2. Colours are sent with blue in the high byte, so #0000FF becomes
  // 0xFF0000, which is 16711680. Style 5 names no background and gets white (16777215), and style
  // 130 lies past the last style read.
  writeFile(folder / "Demo.xml", propertyFile({{"lexer", "cpp"},
                                               {"shared", "int long"},
                                               {"keywords", "$(shared) char"},
                                               {"keywords.1", "ignored"},
                                               {"keywords.2", ""},
                                               {"keywords.3", "$(missing)"},
                                               {"keywords.4", "$(keywords)  $(shared)"},
                                               {"keywords.9", "nine"},
                                               {"style.5", "fore:#0000FF,bold"},
                                               {"style.129", "back:#000000"},
                                               {"style.130", "fore:#FFFFFF"}}));
  EXPECT_TRUE(apply("Demo"));
  EXPECT_THAT(recorder.messages,
              ElementsAre("4006(0,\"cpp\")", "4005(0,\"int long char\")", "4005(4,\"int long char  int long\")",
                          "4005(9,\"nine\")", "2051(5,16711680)", "2052(5,16777215)", "2053(5,1)", "2060(5,0)",
                          "2051(129,0)", "2052(129,0)", "2060(129,0)", "4003(0,-1)"));
}

// A scheme without a lexer element is still applied. Red is the low byte of a sent colour, so
// #FF0000 becomes 255.
TEST_F(ScintillaSchemeTest, MissingLexerSendsAnEmptyName) {
  writeFile(folder / ".xml", propertyFile({{"style.0", "fore:#FF0000"}}));
  EXPECT_TRUE(apply(""));  // the empty name addresses ".xml"
  EXPECT_THAT(recorder.messages,
              ElementsAre("4006(0,\"\")", "2051(0,255)", "2052(0,16777215)", "2060(0,0)", "4003(0,-1)"));
}

TEST_F(ScintillaSchemeTest, CyclicAndUnusableReferencesEnd) {
  // A cycle, and names that select no element (a number, an empty step) without raising.
  writeFile(folder / "Loop.xml", propertyFile({{"lexer", "cpp"},
                                               {"a", "x $(b)"},
                                               {"b", "$(a) y"},
                                               {"keywords", "$(a)"},
                                               {"keywords.2", "w $(1x) $(a..b)"}}));
  EXPECT_TRUE(apply("Loop"));
  // Expanding a gives "x " followed by b, and inside b the reference back to a becomes empty,
  // which leaves " y": together "x  y" with two spaces. The unusable names become empty too, but
  // the spaces around them stay, so list 2 is not empty and is sent.
  EXPECT_THAT(recorder.only(4005), ElementsAre("4005(0,\"x  y\")", "4005(2,\"w  \")"));
  EXPECT_THAT(recorder.only(4003), ElementsAre("4003(0,-1)"));
}

TEST_F(ScintillaSchemeTest, RefusalsReadAndSendNothing) {
  // Valid scheme files that a path-like name would reach if it were used.
  const std::string valid = propertyFile({{"lexer", "cpp"}});
  writeFile(folder.parent_path() / "Outside.xml", valid);
  writeFile(folder / ".Hidden.xml", valid);
  writeFile(folder / "sub" / "Inner.xml", valid);
  writeFile(folder / "Broken.xml", "<Scheme><lexer>cpp</Scheme>");
  // This name passes as a bare one and its path exists, but it is a directory and cannot be loaded
  // as a file.
  std::filesystem::create_directories(folder / "Folder.xml");
  const std::string refused[] = {"../Outside",
                                 ".Hidden",
                                 "sub/Inner",
                                 "sub\\Inner",
                                 (folder.parent_path() / "Outside").string(),
                                 std::string("Outside\0x", 9),
                                 "Absent",
                                 "Broken",
                                 "Folder"};
  for (const auto& name : refused) {
    EXPECT_FALSE(apply(name)) << name;
    // The recorder is not cleared between names, so one message sent for an early name would fail
    // this check for the later ones too.
    EXPECT_THAT(recorder.messages, IsEmpty()) << name;
  }
}

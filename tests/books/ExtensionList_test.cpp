// The import filter: ';' is the only separator, blanks stay part of a token, and a file's
// extension runs from the last dot of its name.
#include "books/ExtensionList.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ExtensionList, SplitsOnlyAtSemicolonsDroppingEmptyTokensAndLowerCases) {
  EXPECT_EQ(books::ExtensionList(".PDF;.txt;;.chm;").tokens(), (std::vector<std::string>{".pdf", ".txt", ".chm"}));
  EXPECT_EQ(books::ExtensionList(".pdf; .txt").tokens(), (std::vector<std::string>{".pdf", " .txt"}));
  EXPECT_EQ(books::ExtensionList(" ; ").tokens(), (std::vector<std::string>{" ", " "}));
  EXPECT_TRUE(books::ExtensionList("").tokens().empty());
  EXPECT_TRUE(books::ExtensionList(";;;").tokens().empty());
}

TEST(ExtensionList, MatchesTheExtensionFromTheLastDotOfTheName) {
  const struct {
    const char* filter;
    const char* name;
    bool matches;
  } cases[] = {
      {".pdf;.txt", "a.PDF", true},
      {".pdf;.txt", "/x/archive.tar.pdf", true},
      {".pdf;.txt", "README", false},
      {".pdf;.txt", "/x.pdf/README", false},  // the folder's dot does not count
      {".pdf; .txt", "b.txt", false},         // the blank belongs to the token
      {"pdf;txt", "a.pdf", false},            // a token without its dot matches nothing
      {".bashrc", "/home/.bashrc", true},     // a hidden name is all extension
      {".", "trailing.", true},
      {"", "a.pdf", false},
      {".PDF", "a.pdf", true},
      {".\xC3\x84pdf", "x.\xC3\xA4PDF", true},  // beyond ASCII by Unicode rules: "Ä" is "ä"
      {".pdf", "x.\xC3\xA4pdf", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(books::ExtensionList(c.filter).matches(c.name), c.matches) << c.filter << " / " << c.name;
}

TEST(ExtensionList, RandomBytesInFiltersAndNamesNeverMatchWithoutTheirDotAndNeverFail) {
  std::mt19937 random(20091015);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 24);
  const auto randomText = [&] {
    std::string text(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::string filter = randomText();
    const books::ExtensionList list(filter);
    for (const std::string& token : list.tokens()) EXPECT_FALSE(token.empty());
    const std::string name = randomText();
    if (list.matches(name)) {
      const std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
      EXPECT_NE(base.find('.'), std::string::npos) << "a name without a dot has no extension";
    }
  }
}

}  // namespace

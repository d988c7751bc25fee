// The generator's name patterns: splitting and the non-backtracking wildcard matcher.

#include "updater/FileListPattern.h"

#include "platform/Utf8.h"

#include <gtest/gtest.h>

using updater::MatchPattern;
using updater::splitPieces;

TEST(FileListPattern, SplittingKeepsInnerAndLeadingEmptyPiecesButNoTrailingOne) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(splitPieces("", ';'), Pieces{});
  EXPECT_EQ(splitPieces("*.dll;*.exe;", ';'), (Pieces{"*.dll", "*.exe"}));
  EXPECT_EQ(splitPieces(";a;;b", ';'), (Pieces{"", "a", "", "b"}));
  EXPECT_EQ(splitPieces(".hidden", '.'), (Pieces{"", "hidden"}));
  EXPECT_EQ(splitPieces("a.", '.'), (Pieces{"a"}));
}

TEST(FileListPattern, ItemsMatchNamesPartByPartFromTheEnd) {
  struct Case {
    const char* list;
    const char* name;
    bool matches;
  } cases[] = {
      // Every name, with and without a dot.
      {"*", "readme", true},
      {"*.*", "readme", true},
      {"*.*", "a.b.c", true},
      // A list of items; ASCII letters fold both ways.
      {"*.dll;*.exe", "a.dll", true},
      {"*.dll;*.exe", "b.EXE", true},
      {"*.DLL", "a.dll", true},
      {"*.dll;*.exe", "readme.txt", false},
      {"setup.exe", "Setup.Exe", true},
      {"setup.exe", "other.exe", false},
      // A used-up pattern matches the rest; the first name part is reused.
      {"*.txt", "a.txt", true},
      {"*.txt", "a.b.txt", true},
      {"*.txt", "a.txt2", true},
      {"*.txt", "txt", true},
      {"*.txt", "a.tx", false},
      // '?' is zero or one character; '*' never backtracks.
      {"a?c", "ac", true},
      {"a?c", "abc", true},
      {"a?c", "abbc", false},
      {"a*b", "ab", false},
      {"a*b", "axxb", true},
      {"a*", "a", true},
      // Empty lists and empty items match nothing; a trailing ';' adds no item.
      {"", "a.dll", false},
      {";", "a.dll", false},
      {";;*.dll", "a.dll", true},
      {"*.exe;", "a.dll", false},
      // Non-ASCII letters are compared as bytes, never folded.
      {"\xc3\x84*", "\xc3\xa4x", false},
      {"\xc3\x84*", "\xc3\x84x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchPattern(c.name, c.list), c.matches) << c.list << " / " << c.name;
}

TEST(FileListPattern, HostileTextsStayLinear) {
  const std::string stars(200000, '*');
  const std::string name(200000, 'a');
  EXPECT_TRUE(MatchPattern(name, stars));
  std::string dots(100000, '.');
  EXPECT_FALSE(MatchPattern(dots + "x", "*.y"));
  EXPECT_TRUE(MatchPattern(dots, std::string(50000, '.') + "*"));
}

TEST(Utf8Validity, OnlyWellFormedShortestFormsPass) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {"na\xc3\xafve \xe2\x82\xac \xf0\x9f\x98\x80", true},
      {"\xff\xfe", false},
      {"\xc3", false},              // cut short
      {"\xc0\xaf", false},          // overlong '/'
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xe6<ch", false},           // a lead byte before markup
  };
  for (const Case& c : cases) EXPECT_EQ(platform::isValidUtf8(c.bytes), c.valid) << c.bytes;
}

// Which books open in the RFC reader, by their file name alone.
#include "books/BookNames.h"

#include <gtest/gtest.h>

namespace {

// "/docs/rfc10xtxt" counts because the character before "txt" may be anything: "rfc", the digits
// "10", then "x" in the dot's place. Five digits or a prefix such as "my" fail.
TEST(BookNames, RfcNamesAreOneToFourDigitsAnyCharacterAndTxtInAnyCase) {
  const struct {
    const char* path;
    bool rfc;
  } cases[] = {
      {"/docs/rfc2616.txt", true},
      {"/docs/RFC2616.TXT", true},
      {"rfc1.txt", true},
      {"/docs/rfc10xtxt", true},
      {"/d/rfc1\xC3\xA9txt", true},  // any one character, é included
      {"/docs/rfc12345.txt", false},
      {"/docs/myrfc1.txt", false},
      {"/docs/rfc.txt", false},
      {"/docs/rfc1.txt.bak", false},
      {"/rfc1/notes.txt", false},
      {"/docs/rfc1.txt/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(books::isRfcFileName(c.path), c.rfc) << c.path;
}

TEST(BookNames, FileNamePartAndUnicodeLowerCase) {
  EXPECT_EQ(books::fileNamePart("/a/b/c.pdf"), "c.pdf");
  EXPECT_EQ(books::fileNamePart("stage name"), "stage name");
  // A path that ends in a slash has an empty file name, in line with the false result for
  // "/docs/rfc1.txt/" above.
  EXPECT_EQ(books::fileNamePart("/a/"), "");
  EXPECT_EQ(books::lowerCase("\xC3\x84RGER.PDF"), "\xC3\xA4rger.pdf");  // ÄRGER.PDF
}

}  // namespace

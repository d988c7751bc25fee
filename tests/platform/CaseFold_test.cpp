// Case folding: texts that differ only in case fold to the same bytes in every script, and
// bytes that are not UTF-8 are kept as they are, never folded into letters.

#include "platform/CaseFold.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CaseFold, TextsThatDifferOnlyInCaseFoldAlikeAndOtherBytesStayAsTheyAre) {
  struct Case {
    std::string text;
    std::string folded;
  };
  const Case cases[] = {
      {"ASCII Text 123 @[`{", "ascii text 123 @[`{"},
      {"ΣΊΣΥΦΟΣ", "σίσυφοσ"},  // capital sigma and ...
      {"Σίσυφος", "σίσυφοσ"},  // ... final sigma fold alike
      {"İZMİR", "izmir"},      // a plain i, no combining dot
      {"İstanbul", "istanbul"},
      {"I ı", "i ı"},  // not the Turkic mappings
      {"Straße STRAẞE", "strasse strasse"},
      {"ПРИВЕТ Мир Ёж", "привет мир ёж"},
      {"ﬁ ΐ", "fi \u03b9\u0308\u0301"},  // one code point folding to two and to three
      {"Ǆ ǅ ǆ", "ǆ ǆ ǆ"},
      {"ＡＢＣ 𐐀", "ａｂｃ 𐐨"},
      {"ꭰ Ꭰ", "Ꭰ Ꭰ"},  // Cherokee folds to its capitals
      {"\u212a", "k"},     // the Kelvin sign
      {"日本語 🙂", "日本語 🙂"},
      {"", ""},
      // Not UTF-8: kept byte for byte, the letters around folded.
      {"A\xff B\xc3 \xe2\x82 C", "a\xff b\xc3 \xe2\x82 c"},
      {"\xc1\x81", "\xc1\x81"},                                            // an overlong "A" is no letter
      {"\xe0\x83\x89", "\xe0\x83\x89"},                                    // nor an overlong "É"
      {"\xed\xa0\x80 \xf4\x90\x80\x80", "\xed\xa0\x80 \xf4\x90\x80\x80"},  // a surrogate, past U+10FFFF
      {"Ä\xc3", "ä\xc3"},                                                  // a sequence cut short at the end
      {std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::caseFolded(c.text), c.folded) << c.text;
    std::string appended = "Kept ";
    platform::appendCaseFolded(appended, c.text);
    EXPECT_EQ(appended, "Kept " + c.folded) << c.text;
  }
}

}  // namespace

// Which part of the HTML editor's text is stored, and how a text colour is written.

#include "articles/HtmlEditorText.h"

#include <gtest/gtest.h>

using articles::htmlToStore;

// The first '<' decides: when a '!' follows it, everything before it is cut, otherwise the text
// stays whole. So "text < 3 and <!x>" is kept, because its first '<' is followed by a space.
TEST(HtmlToStore, DropsTextOnlyBeforeALeadingDeclaration) {
  const struct {
    const char* html;
    const char* stored;
  } cases[] = {
      {"<!DOCTYPE html><html></html>", "<!DOCTYPE html><html></html>"},
      {"\n\n  <!DOCTYPE html><p>x</p>", "<!DOCTYPE html><p>x</p>"},
      {"stray text<!-- note --><p>x</p>", "<!-- note --><p>x</p>"},
      {"<html><!-- comment later --><p>x</p></html>", "<html><!-- comment later --><p>x</p></html>"},
      {"text < 3 and <!x>", "text < 3 and <!x>"},
      {"no markup at all", "no markup at all"},
      {"", ""},
      {"<", "<"},
      {"ends with <!", "<!"},
  };
  for (const auto& c : cases) EXPECT_EQ(htmlToStore(c.html), c.stored) << c.html;
}

// Each channel takes two digits with a leading zero, so 1 gives "01" and the text keeps its seven
// characters.
TEST(ForeColorText, HashAndSixUpperCaseDigitsRedFirst) {
  EXPECT_EQ(articles::foreColorText(255, 128, 0), "#FF8000");
  EXPECT_EQ(articles::foreColorText(0, 0, 0), "#000000");
  EXPECT_EQ(articles::foreColorText(1, 0xab, 0xcd), "#01ABCD");
}

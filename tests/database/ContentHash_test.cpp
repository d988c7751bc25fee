// The hash that tells whether another program changed an article's stored content.

#include "database/ContentHash.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace {

struct HashOfHash {
  std::size_t operator()(const database::ContentHash& hash) const { return hash.low; }
};

// Every one-byte edit of a 4 KiB text (each position, each other byte value) hashes apart
// from the text and from every other such edit: a check that compared these hashes would
// tell any two of the texts apart.
TEST(ContentHash, EveryOneByteEditOfATextHashesApartFromTheTextAndEveryOtherEdit) {
  std::string text(4096, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>("The meeting notes. "[i % 19]);
  std::unordered_set<database::ContentHash, HashOfHash> seen{database::contentHash({text, "", "int notes;", "C++"})};
  std::size_t repeated = 0;
  for (std::size_t position = 0; position < text.size(); ++position) {
    const char original = text[position];
    for (int flip = 1; flip < 256; ++flip) {
      text[position] = static_cast<char>(original ^ flip);
      if (!seen.insert(database::contentHash({text, "", "int notes;", "C++"})).second) ++repeated;
    }
    text[position] = original;
  }
  EXPECT_EQ(repeated, 0u);
}

// Bytes that move from one value to the next make other content (the HTML's end is not
// the code's start), so they hash apart although the bytes in a row are the same.
TEST(ContentHash, BytesMovedBetweenValuesHashApart) {
  using Values = std::initializer_list<std::string_view>;
  const struct {
    Values one, other;
  } cases[] = {
      {{"ab", ""}, {"a", "b"}},
      {{"", "ab"}, {"a", "b"}},
      {{"<p>x</p>", "", "int x;", "C++"}, {"<p>x</p>", "int x;", "", "C++"}},
      {{"<p>x</p>", "", "int x;", "C++"}, {"<p>x</p>", "", "int x;C", "++"}},
      {{"", "", "", ""}, {"", "", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_NE(database::contentHash(c.one), database::contentHash(c.other))
        << *c.one.begin() << " | " << *c.other.begin();
  }
}

}  // namespace

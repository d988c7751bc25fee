// The crash path's line reader and text helpers, fed awkward and random input: every line
// comes back whole or is skipped whole, and reading always ends.
#include "faultcap/LineReader.h"

#include "faultcap/SignalSafe.h"
#include "tests/support/TestEnvironment.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes `content` to a file and collects what the reader gives back with a buffer of `capacity`
// bytes. The stream's inner block closes it, and so flushes it, before the file is opened for
// reading. Lines are copied by length, so zero bytes inside them survive, and the cap on their
// number stops a reader that keeps returning lines.
std::vector<std::string> readLines(const std::string& content, std::size_t capacity) {
  const auto file = qvtest::freshFolder() / "lines.txt";
  { std::ofstream(file, std::ios::binary) << content; }
  const int fd = ::open(file.c_str(), O_RDONLY);
  std::vector<char> buffer(capacity);
  faultcap::LineReader reader(fd, buffer.data(), buffer.size());
  std::vector<std::string> lines;
  char* line = nullptr;
  std::size_t length = 0;
  while (reader.next(line, length) && lines.size() < 100000) lines.emplace_back(line, length);
  ::close(fd);
  return lines;
}

TEST(LineReaderTest, GivesWholeLinesAndSkipsTheOnesLongerThanItsBuffer) {
  struct Case {
    std::string content;
    std::size_t capacity;
    std::vector<std::string> lines;
  };
  const std::string longLine(100, 'x');
  // The last two cases mark the limit at capacity 16: 14 characters and their newline take 15
  // bytes and fit, while 15 characters and a newline take 16 and are skipped. An empty file has no
  // lines, but a lone newline is one empty line.
  const std::vector<Case> cases = {
      {"", 16, {}},
      {"\n", 16, {""}},
      {"one\ntwo\n", 16, {"one", "two"}},
      {"no newline at the end", 64, {"no newline at the end"}},
      {"a\n" + longLine + "\nb\n", 16, {"a", "b"}},
      {longLine + "\n" + longLine + "\nend", 16, {"end"}},
      {longLine, 16, {}},
      {"fourteen chars\nnext\n", 16, {"fourteen chars", "next"}},
      {"fifteen chars!!\nnext\n", 16, {"next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(readLines(c.content, c.capacity), c.lines);
  }
}

TEST(LineReaderTest, RandomBytesEndWithLinesThatFitTheBuffer) {
  // The fixed seed gives the same input on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::string content(random() % 5000, '\0');
    for (char& c : content) c = random() % 8 == 0 ? '\n' : static_cast<char>(random());
    // Capacities run from 2 to 201, so many lines are longer than the buffer and have to be
    // skipped.
    const std::size_t capacity = 2 + random() % 200;
    for (const std::string& line : readLines(content, capacity)) {
      EXPECT_LT(line.size(), capacity);
      EXPECT_EQ(line.find('\n'), std::string::npos);
    }
  }
}

TEST(SignalSafeTextTest, Utf8BecomesUtf16AndBadBytesBecomeReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // Each malformed byte gives its own replacement character, so the three bytes of the surrogate
  // become three. A character beyond U+FFFF becomes two UTF-16 units.
  const std::vector<Case> cases = {
      {"/opt/quirevault", u"/opt/quirevault"}, {"/home/\xc3\xa9t\xc3\xa9", u"/home/\u00e9t\u00e9"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},     {"a\xffz", u"a\ufffdz"},
      {"\xc0\xaf", u"\ufffd\ufffd"},            // an overlong slash
      {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},  // a surrogate
      {"\xe2\x82", u"\ufffd\ufffd"},            // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    char16_t out[64];
    const std::size_t units = faultcap::utf8ToUtf16(c.utf8.data(), c.utf8.size(), out, 64);
    EXPECT_EQ(std::u16string(out, units), c.utf16);
  }
  // A character that does not fit whole is left out.
  char16_t small[2];
  // The "a" takes one of the two units. The next character needs two and only one is left, so the
  // count stays 1.
  EXPECT_EQ(faultcap::utf8ToUtf16("a\xf0\x9f\x98\x80", 5, small, 2), 1u);
}

TEST(SignalSafeTextTest, UuidsAreRandomVersionFourAndDecimalsAreExact) {
  // The fixed 4 is the version digit, and [89ab] allows the variant bits. The text has 36
  // characters, hence arrays of 37 with the terminator.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  char first[37] = {};
  char second[37] = {};
  faultcap::writeUuidText(first);
  faultcap::writeUuidText(second);
  EXPECT_TRUE(std::regex_match(first, uuid)) << first;
  EXPECT_STRNE(first, second);
  for (std::uint64_t value : {0ull, 7ull, 10ull, 18446744073709551615ull}) {
    // The largest 64-bit value has 20 digits, which leaves one place for the terminator written at
    // the returned end.
    char text[21];
    *faultcap::appendDecimal(text, value) = '\0';
    EXPECT_EQ(std::string(text), std::to_string(value));
  }
}

}  // namespace

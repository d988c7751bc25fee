/*
 * Checks the lenient readers of int, 64-bit, double and hexadecimal text against tables that pair
 * an input with its result. The three decimal readers return the leading number, ignore what
 * follows it and give 0 where no number starts. The hexadecimal reader instead returns whether it
 * found a number and puts the value into its second argument.
 */
#include "platform/NumberParse.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

TEST(ParseLeadingInt, FollowsTheLenientLeadingDigitsRule) {
  struct Case {
    const char* text;
    int expected;
  };
  // A sign must touch its digits, so "- 3" gives 0 while "\t-7x" gives -7. Values outside int stop
  // at its nearest end instead of wrapping.
  const Case cases[] = {
      {"12px", 12},
      {"  42", 42},
      {"\t-7x", -7},
      {"+5", 5},
      {"", 0},
      {"x12", 0},
      {"- 3", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::parseLeadingInt(c.text), c.expected) << c.text;
}

TEST(ParseLeadingInt64, KeepsSizesBeyondFourGibibytesAndClampsAtTheEnds) {
  struct Case {
    const char* text;
    std::int64_t expected;
  };
  // 5368709120 is 5 * 2^30 and would lose its top bits in 32. The largest value and the one above
  // it both give INT64_MAX, so a result at the end may be exact or clamped.
  const Case cases[] = {
      {"5368709120", 5368709120LL},
      {" 4294967296 bytes", 4294967296LL},
      {"-1", -1},
      {"", 0},
      {"x5", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"99999999999999999999999", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"-99999999999999999999999", INT64_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::parseLeadingInt64(c.text), c.expected) << c.text;
}

TEST(ParseLeadingDouble, IgnoresTheProcessLocale) {
  // A comma locale must not change how "1.5" reads; the C library would stop at the '.'.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the text the returned pointer leads to.
  std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_DOUBLE_EQ(platform::parseLeadingDouble("1.5"), 1.5);
  std::setlocale(LC_NUMERIC, saved.c_str());

  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {{" 2.25em", 2.25},
                        {"+3", 3.0},
                        {"-0.5", -0.5},
                        {"abc", 0.0},
                        {"", 0.0},
                        {"1,5", 1.0},
                        // Out of range clamps as the C library does: never a silent 0 for a huge value.
                        {"1e999", HUGE_VAL},
                        {"-1e999x", -HUGE_VAL},
                        {"1e-999", 0.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(platform::parseLeadingDouble(c.text), c.expected) << c.text;
}

TEST(ParseLeadingHex, ScansLikePercentX) {
  struct Case {
    const char* text;
    bool ok;
    unsigned long expected;
  };
  const Case cases[] = {
      {"ff0000", true, 0xff0000}, {" 0x12", true, 0x12}, {"FFF", true, 0xfff}, {"0xg", true, 0},
      {"zz", false, 0},           {"", false, 0},        {"12zz", true, 0x12},
  };
  for (const auto& c : cases) {
    unsigned long value = 0;
    EXPECT_EQ(platform::parseLeadingHex(c.text, value), c.ok) << c.text;
    // Compared only after a successful scan, so what a failed one leaves in value stays open.
    if (c.ok) {
      EXPECT_EQ(value, c.expected) << c.text;
    }
  }
}

}  // namespace

// The logical order of version texts and names.

#include "platform/LogicalCompare.h"

#include <gtest/gtest.h>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the cases fix its sign and leave its size open.
int sign(int value) { return (value > 0) - (value < 0); }

TEST(LogicalCompare, DigitRunsCompareAsNumbersAndLettersIgnoreCase) {
  struct Case {
    const char* left;
    const char* right;
    int order;
  };
  const Case cases[] = {
      {"1.2.9", "1.2.10", -1},
      {"2.0", "2.0", 0},
      {"2.0.1", "2.0", 1},
      {"1.10", "1.9", 1},
      {"Version 3", "version 3", 0},
      {"a", "B", -1},
      {"007", "7", 0},
      {"99999999999999999999999", "100000000000000000000000", -1},  // beyond 64 bits
      {"", "0", -1},
      {"1.2b", "1.2a", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(platform::compareLogically(c.left, c.right)), c.order) << c.left << " vs " << c.right;
    // The swapped call must give the opposite sign: "1.2.9" against "1.2.10" is -1, so the reverse
    // is 1, while "007" and "7" stay 0 both ways.
    EXPECT_EQ(sign(platform::compareLogically(c.right, c.left)), -c.order) << c.right << " vs " << c.left;
  }
}

}  // namespace

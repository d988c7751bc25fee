#include "rfc/SectionOutline.h"

#include <gtest/gtest.h>

TEST(SectionOutline, LevelFollowsTheDotsOfTheNumbering) {
  const std::pair<const char*, int> cases[] = {
      {"1.  Introduction", 0},
      {"2.1.  Terms", 1},
      {"2.1 Terms", 1},
      {"2.1.3 Details", 2},
      {"3.2.1. Retransmission", 2},
      {"4.  Lists, tables, etc.", 0},  // the last dot is the title's: dots - 2
      {"3.  Version 1.0 format", 2},   // the rule's known misfire, kept
      {"12.", 0},
  };
  for (const auto& [heading, level] : cases) EXPECT_EQ(rfc::sectionLevel(heading), level) << heading;
}

TEST(SectionOutline, ParentsNestDeeperUnderThePreviousAndClimbBack) {
  // 1., 1.1., 1.2., 2.
  EXPECT_EQ(rfc::sectionParents({0, 1, 1, 0}), (std::vector<int>{-1, 0, 0, -1}));
  // 1., 1.1.1. (a skipped level hangs directly under 1.), 2.
  EXPECT_EQ(rfc::sectionParents({0, 2, 0}), (std::vector<int>{-1, 0, -1}));
  // 1., 1.1., 1.1.1., 1.2., 2.
  EXPECT_EQ(rfc::sectionParents({0, 1, 2, 1, 0}), (std::vector<int>{-1, 0, 1, 0, -1}));
  // Climbing stops at the root; a first item deeper than 0 hangs at the root.
  EXPECT_EQ(rfc::sectionParents({2, 0, 3, 0}), (std::vector<int>{-1, -1, 1, -1}));
  EXPECT_TRUE(rfc::sectionParents({}).empty());
}

// Which language names may address a scheme file, and the path each one gives.

#include "articles/SchemeFile.h"

#include "platform/ProgramPaths.h"

#include <gtest/gtest.h>
#include <string>

using articles::isBareSchemeName;
using articles::schemeFilePath;

// Separators of either kind, a leading dot and a zero byte are refused, while dots further on are
// fine. The empty name is accepted and addresses ".xml".
TEST(SchemeFile, OnlyBareNamesAreAccepted) {
  struct Case {
    std::string name;
    bool bare;
  };
  const Case cases[] = {
      {"C++", true},   {"C#", true},           {"a.b", true},   {"", true},
      {"x.", true},    {"../C", false},        {"..", false},   {".hidden", false},
      {"a/b", false},  {"/etc/passwd", false}, {"a\\b", false}, {std::string("C\0x", 3), false},
      {"sub/", false}, {".", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isBareSchemeName(c.name), c.bare) << '"' << c.name << '"';
}

// The extension is appended, not substituted: "a.b" gives "a.b.xml", where replacing the extension
// would give "a.xml". A name that already ends in ".xml" gets a second one.
TEST(SchemeFile, PathIsJoinedAsText) {
  EXPECT_EQ(schemeFilePath("/opt/q/Scheme", "a.b"), std::filesystem::path("/opt/q/Scheme/a.b.xml"));
  EXPECT_EQ(schemeFilePath("/opt/q/Scheme", ""), std::filesystem::path("/opt/q/Scheme/.xml"));
  EXPECT_EQ(schemeFilePath("/opt/q/Scheme", ".xml"), std::filesystem::path("/opt/q/Scheme/.xml.xml"));
  EXPECT_EQ(articles::defaultSchemeFolder(), platform::programFolder() / "Scheme");
}

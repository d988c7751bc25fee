// Confinement of paths to their base folder, on real folders and links.

#include "platform/PathConfinement.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(PathConfinement, ComparesWholeComponentsAfterFoldingDots) {
  const fs::path base = qvtest::freshFolder() / "app";
  fs::create_directories(base / "bin");
  const fs::path sibling = base.parent_path() / "app2";
  fs::create_directories(sibling);
  struct Case {
    fs::path candidate;
    bool inside;
  };
  const Case cases[] = {
      {base / "bin" / "tool", true},
      {base / "new" / "deeper" / "file", true},  // missing folders are fine
      {base / "bin" / ".." / "x", true},
      {base, false},
      {base / ".", false},
      {base / "bin" / ".." / "..", false},
      {base / ".." / "app2" / "x", false},
      {sibling / "x", false},  // shares the base's name as a prefix only
      {"/etc/passwd", false},
      {fs::path(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::isPathInside(base, c.candidate), c.inside) << c.candidate;
  // A trailing separator on the base changes nothing.
  EXPECT_TRUE(platform::isPathInside(base.string() + "/", base / "bin" / "tool"));
}

TEST(PathConfinement, FollowsLinksThatLeadOutOfTheBase) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path base = folder / "app";
  const fs::path outside = folder / "outside";
  fs::create_directories(base);
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, base / "escape");
  fs::create_symlink(outside / "target", base / "file-link");
  fs::create_directory_symlink(base / ".", base / "self");
  EXPECT_FALSE(platform::isPathInside(base, base / "escape" / "x"));
  EXPECT_FALSE(platform::isPathInside(base, base / "file-link"));
  EXPECT_FALSE(platform::isPathInside(base, base / "file-link" / "below")) << "a dangling link to a folder";
  EXPECT_TRUE(platform::isPathInside(base, base / "self" / "x"));
  fs::create_symlink(base / "loop-b", base / "loop-a");
  fs::create_symlink(base / "loop-a", base / "loop-b");
  EXPECT_FALSE(platform::isPathInside(base, base / "loop-a")) << "a loop of links is refused";
  // A base reached through a link is compared by where it leads.
  fs::create_directory_symlink(base, folder / "app-link");
  EXPECT_TRUE(platform::isPathInside(folder / "app-link", base / "x"));
}

}  // namespace

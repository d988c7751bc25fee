// The walk path refuses a folder it is already inside of, however it is reached.
#include "platform/FolderWalkPath.h"

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(FolderWalkPath, RefusesAFolderOnThePathWhetherReachedByNameOrByLink) {
  const fs::path root = qvtest::freshFolder();
  fs::create_directories(root / "a" / "b");
  fs::create_directory_symlink("..", root / "a" / "b" / "up");
  fs::create_directory_symlink(root / "a", root / "a" / "b" / "toA");
  fs::create_directory(root / "elsewhere");
  fs::create_directory_symlink(root / "elsewhere", root / "a" / "b" / "away");

  platform::FolderWalkPath walk;
  std::error_code ec;
  ASSERT_TRUE(walk.enter(root / "a", ec));
  ASSERT_TRUE(walk.enter(root / "a" / "b", ec));
  EXPECT_FALSE(walk.enter(root / "a" / "b" / "up", ec)) << "a link to the parent";
  EXPECT_FALSE(ec);
  EXPECT_FALSE(walk.enter(root / "a" / "b" / "toA", ec)) << "an absolute link to the start";
  EXPECT_FALSE(walk.enter(root / "a" / "b" / ".", ec)) << "the folder itself";
  EXPECT_EQ(walk.depth(), 2u);
  EXPECT_TRUE(walk.enter(root / "a" / "b" / "away", ec)) << "a link elsewhere is walked";
  walk.leave();
  walk.leave();
  EXPECT_TRUE(walk.enter(root / "elsewhere", ec)) << "a folder left is no longer on the path";
}

TEST(FolderWalkPath, AnswersFalseWithAnErrorForWhatIsNoFolder) {
  const fs::path root = qvtest::freshFolder();
  std::ofstream(root / "file") << "x";
  fs::create_symlink(root / "missing", root / "broken");
  platform::FolderWalkPath walk;
  for (const fs::path& path : {root / "file", root / "broken", root / "absent", fs::path()}) {
    std::error_code ec;
    EXPECT_FALSE(walk.enter(path, ec)) << path;
    EXPECT_TRUE(ec) << path;
  }
  EXPECT_EQ(walk.depth(), 0u);
}

}  // namespace

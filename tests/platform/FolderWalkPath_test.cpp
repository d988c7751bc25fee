// The walk path refuses a folder it is already inside of, however it is reached.
#include "platform/FolderWalkPath.h"

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;

namespace {

// A depth-first walk that follows every directory link the guard lets through; the
// folders it entered, by their path as walked.
std::vector<std::string> walk(const fs::path& root) {
  // One path object serves the whole walk, so each folder is checked against the ancestors it was
  // reached through.
  platform::FolderWalkPath path;
  std::vector<std::string> entered;
  // The lambda calls itself for subfolders, which needs a named std::function captured by
  // reference.
  std::function<void(const fs::path&, const std::string&)> visit = [&](const fs::path& folder,
                                                                       const std::string& shown) {
    // The scope lives until this visit returns, so the folder stays on the path while its children
    // are walked. The early return below ends the branch when entry was refused.
    platform::FolderWalkScope scope(path, folder);
    if (!scope.entered()) return;
    entered.push_back(shown);
    // directory_iterator gives entries in no set order; the sorted set makes the list of entered
    // folders the same on each run.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    for (const auto& name : names) {
      std::error_code ec;
      // is_directory follows links, so links to folders reach the guard. With an error code, a
      // broken or looping link gives false instead of an exception.
      if (fs::is_directory(folder / name, ec)) visit(folder / name, shown + "/" + name);
    }
  };
  visit(root, ".");
  return entered;
}

TEST(FolderWalkPath, RefusesAFolderOnThePathWhetherReachedByNameOrByLink) {
  const fs::path root = qvtest::freshFolder();
  fs::create_directories(root / "a" / "b");
  // A relative target is resolved from the folder that holds the link, so ".." in b leads to a.
  fs::create_directory_symlink("..", root / "a" / "b" / "up");
  fs::create_directory_symlink(root / "a", root / "a" / "b" / "toA");
  fs::create_directory(root / "elsewhere");
  fs::create_directory_symlink(root / "elsewhere", root / "a" / "b" / "away");

  // This object hides the walk function above within the test.
  platform::FolderWalkPath walk;
  std::error_code ec;
  ASSERT_TRUE(walk.enter(root / "a", ec));
  ASSERT_TRUE(walk.enter(root / "a" / "b", ec));
  EXPECT_FALSE(walk.enter(root / "a" / "b" / "up", ec)) << "a link to the parent";
  // A folder already on the path is refused without an error, which lets callers tell a loop from
  // a folder that cannot be opened.
  EXPECT_FALSE(ec);
  EXPECT_FALSE(walk.enter(root / "a" / "b" / "toA", ec)) << "an absolute link to the start";
  EXPECT_FALSE(walk.enter(root / "a" / "b" / ".", ec)) << "the folder itself";
  // The three refusals added nothing: only a and b are on the path.
  EXPECT_EQ(walk.depth(), 2u);
  EXPECT_TRUE(walk.enter(root / "a" / "b" / "away", ec)) << "a link elsewhere is walked";
  // The first leave takes off the folder entered through "away", the second takes off b, so a
  // alone remains.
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
    // A new error code for each path keeps an earlier failure from satisfying the check.
    std::error_code ec;
    EXPECT_FALSE(walk.enter(path, ec)) << path;
    EXPECT_TRUE(ec) << path;
  }
  EXPECT_EQ(walk.depth(), 0u);
}

}  // namespace

TEST(FolderWalkPath, LinksBackUpTheTreeAreNotFollowedButSideLinksAre) {
  const fs::path root = qvtest::freshFolder();
  fs::create_directories(root / "a" / "deep");
  fs::create_directories(root / "b");
  fs::create_directory_symlink(root, root / "a" / "deep" / "to-root");  // an ancestor
  fs::create_directory_symlink(".", root / "b" / "self");               // the folder itself
  fs::create_directory_symlink(root / "a", root / "b" / "to-a");        // a sibling: not on the path
  fs::create_directory_symlink(root / "b", root / "b" / "to-a-loop");   // b again, through a link

  const std::vector<std::string> entered = walk(root);
  // In a/deep, "to-root" is refused because the root is on the path. Under b, "self" and
  // "to-a-loop" both lead to b and are refused, while "to-a" is entered because a was left before
  // b began. Its "to-root" is refused again.
  EXPECT_EQ(entered, (std::vector<std::string>{".", "./a", "./a/deep", "./b", "./b/to-a", "./b/to-a/deep"}));
}

TEST(FolderWalkPath, FilesMissingFoldersAndLinkLoopsAreNeverEntered) {
  const fs::path root = qvtest::freshFolder();
  std::ofstream(root / "file.txt") << "x";
  // The two links point at each other, so resolving either one never reaches a folder.
  fs::create_symlink(root / "loop-b", root / "loop-a");
  fs::create_symlink(root / "loop-a", root / "loop-b");
  platform::FolderWalkPath path;
  for (const char* name : {"file.txt", "missing", "loop-a"}) EXPECT_FALSE(path.enter(root / name)) << name;
  EXPECT_EQ(path.depth(), 0u);
  ASSERT_TRUE(path.enter(root));
  EXPECT_FALSE(path.enter(root / "."));
  path.leave();
  path.leave();  // one too many: harmless
  // Entering the root again works only because leaving took it off; the line with "." showed it
  // refused while still on the path.
  EXPECT_TRUE(path.enter(root));
}

// The same steps run under both settings. Only the answer for a folder entered and left before may
// differ.
TEST(FolderWalkPath, WithRevisitsRefusedAFolderLeftIsNotEnteredAgainByAnySpelling) {
  const fs::path root = qvtest::freshFolder();
  fs::create_directories(root / "shared");
  fs::create_directories(root / "other");
  fs::create_directory_symlink(root / "shared", root / "link");
  std::error_code ec;
  const struct {
    platform::FolderWalkPath::Revisits revisits;
    bool enteredAgain;
  } cases[] = {{platform::FolderWalkPath::Revisits::Allowed, true},
               {platform::FolderWalkPath::Revisits::Refused, false}};
  for (const auto& c : cases) {
    platform::FolderWalkPath walk(c.revisits);
    ASSERT_TRUE(walk.enter(root / "shared", ec));
    walk.leave();
    // The link leads to "shared", so the refusal must go by the folder reached and not by the
    // path's text.
    EXPECT_EQ(walk.enter(root / "link", ec), c.enteredAgain);
    EXPECT_FALSE(ec) << "a folder walked already is no error";
    // Leaving is paired with a successful enter only, so the path is empty again before the next
    // step in both cases.
    if (c.enteredAgain) walk.leave();
    EXPECT_EQ(walk.enter(root / "shared" / ".", ec), c.enteredAgain);
    if (c.enteredAgain) walk.leave();
    EXPECT_TRUE(walk.enter(root / "other", ec)) << "a folder not walked yet";
    // Only "other" is on the path now, whichever setting was used.
    EXPECT_EQ(walk.depth(), 1u);
  }
}

#include "platform/FolderWalkPath.h"

#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;

namespace {

// A depth-first walk that follows every directory link the guard lets through; the
// folders it entered, by their path as walked.
std::vector<std::string> walk(const fs::path& root) {
  platform::FolderWalkPath path;
  std::vector<std::string> entered;
  std::function<void(const fs::path&, const std::string&)> visit = [&](const fs::path& folder,
                                                                       const std::string& shown) {
    platform::FolderWalkScope scope(path, folder);
    if (!scope.entered()) return;
    entered.push_back(shown);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    for (const auto& name : names) {
      std::error_code ec;
      if (fs::is_directory(folder / name, ec)) visit(folder / name, shown + "/" + name);
    }
  };
  visit(root, ".");
  return entered;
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
  EXPECT_EQ(entered, (std::vector<std::string>{".", "./a", "./a/deep", "./b", "./b/to-a", "./b/to-a/deep"}));
}

TEST(FolderWalkPath, FilesMissingFoldersAndLinkLoopsAreNeverEntered) {
  const fs::path root = qvtest::freshFolder();
  std::ofstream(root / "file.txt") << "x";
  fs::create_symlink(root / "loop-b", root / "loop-a");
  fs::create_symlink(root / "loop-a", root / "loop-b");
  platform::FolderWalkPath path;
  for (const char* name : {"file.txt", "missing", "loop-a"}) EXPECT_FALSE(path.enter(root / name)) << name;
  EXPECT_EQ(path.depth(), 0u);
  ASSERT_TRUE(path.enter(root));
  EXPECT_FALSE(path.enter(root / "."));
  path.leave();
  path.leave();  // one too many: harmless
  EXPECT_TRUE(path.enter(root));
}

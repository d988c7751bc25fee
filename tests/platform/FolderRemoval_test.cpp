// Removing a folder with its content through descriptors: every link in it, or in its
// place, is removed itself, and what a link leads to stays whole.
#include "platform/FolderRemoval.h"

#include "platform/FolderListing.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(FolderRemoval, RemovesTheTreeAndEveryLinkInItButNothingALinkLeadsTo) {
  const struct {
    const char* name;
    // Builds what stands at the tree path for one case; outside is the folder whose content must
    // survive.
    std::function<void(const fs::path& tree, const fs::path& outside)> make;
  } cases[] = {
      {"the named entry is a link to a folder",
       [](const fs::path& tree, const fs::path& outside) { fs::create_directory_symlink(outside, tree); }},
      {"a folder with links inside to a folder and a file",
       [](const fs::path& tree, const fs::path& outside) {
         fs::create_directories(tree / "bin" / "deep");
         std::ofstream(tree / "bin" / "deep" / "part") << "partial";
         fs::create_directory_symlink(outside, tree / "bin" / "elsewhere");
         fs::create_symlink(outside / "keep.txt", tree / "keep-link");
         // The target is never made, so code that checks a link by following it would take this
         // entry for missing.
         fs::create_symlink(tree / "gone", tree / "dangling");
       }},
      {"a missing entry", [](const fs::path&, const fs::path&) {}},
  };
  // Each case gets its own root, so nothing made or removed in one can affect the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = qvtest::freshFolder();
    const fs::path outside = root / "outside";
    fs::create_directories(outside / "sub");
    std::ofstream(outside / "keep.txt") << "the user's";
    std::ofstream(outside / "sub" / "also.txt") << "the user's";
    fs::create_directories(root / "held");
    c.make(root / "held" / "UpdateDownload", outside);

    std::error_code ec;
    // The removal is given the parent's open descriptor and a bare name, so the parent must be
    // opened first and stay open during the call.
    const platform::FileDescriptor held = platform::openFolder(root / "held", ec);
    ASSERT_TRUE(held.valid()) << ec.message();
    // Success is expected for the missing entry too: the goal is that nothing stands there
    // afterwards.
    EXPECT_TRUE(platform::removeTreeAt(held.get(), "UpdateDownload", ec)) << ec.message();
    // symlink_status looks at the entry itself. A plain exists on the path would follow a link
    // left behind and report only on its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "held" / "UpdateDownload")));
    // Both depths are checked, since following a link would empty the outside folder from the top
    // or through its subfolder.
    EXPECT_EQ(qvtest::readFile(outside / "keep.txt"), "the user's");
    EXPECT_EQ(qvtest::readFile(outside / "sub" / "also.txt"), "the user's");
  }
}

}  // namespace

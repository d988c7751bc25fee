// Whole-file rewrites through symbolic links: the file the link points to is replaced,
// the link stays a link.

#include "platform/AtomicFile.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

}  // namespace

TEST(AtomicFileLinks, RewritesReplaceTheFileAtTheEndOfTheLinkChain) {
  const fs::path folder = qvtest::freshFolder();
  fs::create_directories(folder / "published" / "lists");
  const fs::path real = folder / "published" / "lists" / "filelist.xml";
  std::ofstream(real) << "old";
  fs::permissions(real, fs::perms(0644));
  // A relative link (read against its own folder) behind an absolute one.
  fs::create_symlink("published/lists/filelist.xml", folder / "relative.xml");
  fs::create_symlink(folder / "relative.xml", folder / "target.xml");

  std::error_code ec;
  ASSERT_TRUE(platform::writeFileAtomically(folder / "target.xml", "written", ec)) << ec.message();
  EXPECT_TRUE(fs::is_symlink(folder / "target.xml"));
  EXPECT_TRUE(fs::is_symlink(folder / "relative.xml"));
  EXPECT_EQ(qvtest::readFile(real), "written");
  EXPECT_EQ(modeOf(real), 0644u);

  std::ofstream(folder / "source") << "copied";
  ASSERT_TRUE(platform::copyFileAtomically(folder / "source", folder / "target.xml", ec)) << ec.message();
  EXPECT_TRUE(fs::is_symlink(folder / "target.xml"));
  EXPECT_EQ(qvtest::readFile(real), "copied");
  EXPECT_EQ(modeOf(real), 0644u);
  // No temporary file is left beside the link or beside the real file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "published" / "lists"), fs::directory_iterator()), 1);
}

TEST(AtomicFileLinks, DanglingLinksNameTheNewFileAndLoopsAreRefused) {
  const fs::path folder = qvtest::freshFolder();
  fs::create_symlink("made.txt", folder / "dangling");
  std::error_code ec;
  ASSERT_TRUE(platform::writeFileAtomically(folder / "dangling", "new", ec)) << ec.message();
  EXPECT_TRUE(fs::is_symlink(folder / "dangling"));
  EXPECT_EQ(qvtest::readFile(folder / "made.txt"), "new");

  fs::create_symlink("loop-b", folder / "loop-a");
  fs::create_symlink("loop-a", folder / "loop-b");
  EXPECT_FALSE(platform::writeFileAtomically(folder / "loop-a", "never", ec));
  EXPECT_EQ(ec, std::make_error_code(std::errc::too_many_symbolic_link_levels));
  EXPECT_TRUE(fs::is_symlink(folder / "loop-a"));
  EXPECT_TRUE(fs::is_symlink(folder / "loop-b"));

  // A plain target is still replaced as before.
  EXPECT_EQ(platform::resolveLinkedTarget(folder / "made.txt", ec), folder / "made.txt");
  EXPECT_FALSE(ec);
}

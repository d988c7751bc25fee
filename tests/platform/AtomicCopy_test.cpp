// Copies in blocks through a temporary file, with a chosen mode, and into descriptors.

#include "platform/AtomicFile.h"
#include "platform/TemporaryFile.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Builds files in a fresh folder, copies them and reads the results back from disk. Success is
// judged by the target's bytes and, where a mode matters, by its permission bits. The entry count
// of the folder shows whether a copy left a temporary file behind, since one more name would raise
// it above two.
mode_t modeOf(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mask drops the file type bits, so a regular file's 0100750 compares equal to 0750.
  return info.st_mode & 07777;
}

// The period of 253 does not divide 65536: byte 0 is 0 but byte 65536 is 65536 % 253 = 9. Blocks
// dropped, repeated or swapped therefore change the content.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 253);
  return bytes;
}

TEST(AtomicCopy, CopiesEveryBlockAndGivesTheChosenMode) {
  const fs::path folder = qvtest::freshFolder();
  // Five full blocks of 65536 and a last piece of 3 bytes, so the short final read is covered too.
  const std::string content = patterned(5 * 65536 + 3);
  std::error_code ec;
  ASSERT_TRUE(platform::writeFileAtomically(folder / "source", content, ec));
  ASSERT_TRUE(platform::writeFileAtomically(folder / "target", "old", ec));
  ::chmod((folder / "target").c_str(), 0600);

  ASSERT_TRUE(platform::copyFileAtomically(folder / "source", folder / "target", 0750, ec)) << ec.message();
  EXPECT_EQ(qvtest::readFile(folder / "target"), content);
  EXPECT_EQ(modeOf(folder / "target"), 0750u);
  // Without a mode the replaced file's mode stays.
  ASSERT_TRUE(platform::copyFileAtomically(folder / "source", folder / "target", ec));
  EXPECT_EQ(modeOf(folder / "target"), 0750u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(AtomicCopy, AFolderOrMissingSourceLeavesTheTargetAlone) {
  const fs::path folder = qvtest::freshFolder();
  std::error_code ec;
  ASSERT_TRUE(platform::writeFileAtomically(folder / "target", "kept", ec));
  fs::create_directory(folder / "dir");
  EXPECT_FALSE(platform::copyFileAtomically(folder / "dir", folder / "target", 0644, ec));
  EXPECT_TRUE(ec);
  EXPECT_FALSE(platform::copyFileAtomically(folder / "missing", folder / "target", 0644, ec));
  EXPECT_EQ(qvtest::readFile(folder / "target"), "kept");
  // Only "target" and "dir" remain, so neither failed copy left a partial file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(AtomicCopy, CopiesIntoAnOpenDescriptor) {
  const fs::path folder = qvtest::freshFolder();
  const std::string content = patterned(2 * 65536 + 1);
  std::error_code ec;
  ASSERT_TRUE(platform::writeFileAtomically(folder / "source", content, ec));
  platform::TemporaryFile copy(folder, "bak", ".tmp");
  ASSERT_TRUE(copy.valid());
  ASSERT_TRUE(platform::copyFileToDescriptor(folder / "source", copy.descriptor(), ec)) << ec.message();
  ASSERT_TRUE(copy.close());
  EXPECT_EQ(qvtest::readFile(copy.path()), content);
  EXPECT_FALSE(platform::copyFileToDescriptor(folder / "missing", -1, ec));
  EXPECT_TRUE(ec);
}

}  // namespace

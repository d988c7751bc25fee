// Digest and size of real files, as file lists and backups record them.

#include "platform/AtomicFile.h"
#include "tests/support/TestEnvironment.h"
#include "updater/CFileMD5.h"
#include "updater/CFileSize.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void writeFile(const fs::path& path, const std::string& content) {
  std::error_code ec;
  ASSERT_TRUE(platform::writeFileAtomically(path, content, ec)) << ec.message();
}

TEST(CFileMD5, DigestsContentAsLowerCaseHexAcrossBlockBoundaries) {
  const fs::path folder = qvtest::freshFolder();
  writeFile(folder / "abc", "abc");
  EXPECT_EQ(CFileMD5().GetMD5String(folder / "abc"), "900150983cd24fb0d6963f7d28e17f72");
  // One whole read block, then one byte more: the digests differ and neither is empty.
  writeFile(folder / "block", std::string(65536, 'q'));
  writeFile(folder / "block+1", std::string(65537, 'q'));
  CFileMD5 digest;
  const std::string one = digest.GetMD5String(folder / "block");
  const std::string two = digest.GetMD5String(folder / "block+1");
  EXPECT_EQ(one.size(), 32u);
  EXPECT_EQ(two.size(), 32u);
  EXPECT_NE(one, two);
  EXPECT_EQ(two.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(CFileMD5, EmptyMissingAndNonRegularFilesGiveNoDigest) {
  const fs::path folder = qvtest::freshFolder();
  writeFile(folder / "empty", "");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  CFileMD5 digest(1ms);
  writeFile(folder / "abc", "abc");
  ASSERT_FALSE(digest.GetMD5String(folder / "abc").empty());
  // Each failure clears what the object computed before.
  EXPECT_EQ(digest.GetMD5String(folder / "empty"), "") << "an empty file has no digest text";
  EXPECT_EQ(digest.GetMD5String(folder / "missing"), "");
  EXPECT_EQ(digest.GetMD5String(folder), "") << "a folder opens but has no content";
  EXPECT_EQ(digest.GetMD5String(folder / "fifo"), "") << "a FIFO is refused, not waited on";
}

TEST(CFileSize, ReportsSizesBeyondFourGibibytesAsPlainDecimal) {
  const fs::path folder = qvtest::freshFolder();
  // A sparse file: the size is real, the disk space is not used.
  { std::ofstream(folder / "big"); }
  ASSERT_EQ(::truncate((folder / "big").c_str(), 5368709120LL), 0);
  CFileSize size;
  EXPECT_EQ(size.GetSizeString(folder / "big"), "5368709120");
  EXPECT_EQ(size.GetSize(), 5368709120LL);
  writeFile(folder / "empty", "");
  EXPECT_EQ(size.GetSizeString(folder / "empty"), "0");
  EXPECT_EQ(size.GetSizeString(folder / "missing"), "0");
  EXPECT_EQ(size.GetSizeString(folder), "0") << "a folder's own size is not a file size";
}

}  // namespace

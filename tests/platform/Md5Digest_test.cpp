// MD5 digests of real files read through descriptors.

#include "platform/Md5Digest.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "tests/support/TestEnvironment.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Gives nullopt both when the file does not open and when md5HexOfDescriptor has no digest, so a
// caller cannot tell the two apart.
std::optional<std::string> digestOfFile(const fs::path& path) {
  platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  return platform::md5HexOfDescriptor(file.get());
}

TEST(Md5Digest, MatchesTheReferenceDigestsOfRfc1321) {
  EXPECT_EQ(platform::md5HexOfBytes(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(platform::md5HexOfBytes("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(platform::md5HexOfBytes("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Md5Digest, FilesAcrossBlockBoundariesGiveTheDigestOfAllTheirBytes) {
  const fs::path folder = qvtest::freshFolder();
  // MD5 works on 64-byte blocks: 65536 fills them exactly, 65537 leaves one byte over, and 3 *
  // 65536 + 17 = 196625 leaves 17.
  for (std::size_t size : {std::size_t{65536}, std::size_t{65537}, std::size_t{3 * 65536 + 17}}) {
    std::string bytes(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide 65536, so stretches of 65536
    // bytes start at different points of it and a dropped or swapped stretch changes the digest.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    const fs::path file = folder / ("f" + std::to_string(size));
    std::error_code ec;
    ASSERT_TRUE(platform::writeFileAtomically(file, bytes, ec));
    EXPECT_EQ(digestOfFile(file), platform::md5HexOfBytes(bytes)) << size;
  }
}

TEST(Md5Digest, AReadFailureGivesNoDigest) {
  const fs::path folder = qvtest::freshFolder();
  // A folder opens on Linux but cannot be read.
  EXPECT_EQ(digestOfFile(folder), std::nullopt);
  // A write-only descriptor cannot be read either.
  platform::FileDescriptor writeOnly(::open((folder / "w").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  // Had the open failed, the descriptor would be invalid and the nullopt below would say nothing
  // about write-only files.
  ASSERT_TRUE(writeOnly.valid());
  EXPECT_EQ(platform::md5HexOfDescriptor(writeOnly.get()), std::nullopt);
}

}  // namespace

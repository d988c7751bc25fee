// Reading test files: a fixture or output that is missing or cannot be read fails the
// test that reads it, rather than reading as an empty file.
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ReadFile, GivesTheWholeFileByteForByte) {
  const fs::path folder = qvtest::freshFolder();
  const std::string bytes("a\0b\r\n\xff", 6);
  std::ofstream(folder / "bytes.bin", std::ios::binary) << bytes;
  EXPECT_EQ(qvtest::readFile(folder / "bytes.bin"), bytes);
  std::ofstream(folder / "empty.txt");
  EXPECT_EQ(qvtest::readFile(folder / "empty.txt"), "") << "an empty file that exists is fine";
}

TEST(ReadFile, AMissingFileFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(qvtest::readFile(qvtest::dataFolder() / "rfc" / "rfc-not-shipped.txt"),
                          "cannot read the file");
}

TEST(ReadFile, AFolderFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(qvtest::readFile(qvtest::dataFolder()), "cannot read the file");
}

TEST(ReadFileOnceThere, WaitsQuietlyForAFileNotYetWritten) {
  const fs::path file = qvtest::freshFolder() / "later.log";
  EXPECT_EQ(qvtest::readFileOnceThere(file), "");
  std::ofstream(file) << "written";
  EXPECT_EQ(qvtest::readFileOnceThere(file), "written");
}

}  // namespace

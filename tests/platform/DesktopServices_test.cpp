// Opening with the desktop: the opener gets the target as its one argument.

#include "platform/DesktopServices.h"

#include "tests/support/RecordingScript.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

class DesktopServicesTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::setDesktopOpener({}); }
};

TEST_F(DesktopServicesTest, HandsTheTargetOverAsOneArgument) {
  EXPECT_EQ(platform::desktopOpener(), "xdg-open");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://example.invalid/a b?x=1&y=$(id)`id`;ls", "http://example.invalid/a b?x=1&y=$(id)`id`;ls"},
      {"/home/user/My Documents/rfc 2616.txt", "/home/user/My Documents/rfc 2616.txt"},
      {"--help", "./--help"},  // a name starting with '-' is never read as an option
  };
  for (const auto& [target, expected] : cases) {
    const fs::path folder = qvtest::freshFolder();
    platform::setDesktopOpener(qvtest::writeRecordingScript(folder));
    platform::LaunchedProcess launched;
    std::error_code ec;
    ASSERT_TRUE(platform::openWithDesktop(target, launched, ec)) << ec.message();
    launched.exitStatus.wait();
    const auto lines = qvtest::recordedLines(folder);
    ASSERT_EQ(lines.size(), 2u) << target;
    EXPECT_EQ(lines[1], expected);
  }
}

TEST_F(DesktopServicesTest, ReportsAnEmptyTargetOrAMissingOpener) {
  std::error_code ec;
  EXPECT_FALSE(platform::openWithDesktop("", ec));
  EXPECT_EQ(ec, std::errc::invalid_argument);
  platform::setDesktopOpener(qvtest::freshFolder() / "no-opener");
  EXPECT_FALSE(platform::openWithDesktop("/tmp", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

}  // namespace

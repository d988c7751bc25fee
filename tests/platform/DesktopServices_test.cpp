// Opening with the desktop: the opener gets the target as its one argument.

#include "platform/DesktopServices.h"

#include "tests/support/RecordingScript.h"
#include "tests/support/TestEnvironment.h"

#include <future>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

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

TEST_F(DesktopServicesTest, TellsFromAnotherThreadWhetherTheOpenerSucceeded) {
  const struct {
    int exitStatus;
    const char* extraCommands;
    bool opened;
  } cases[] = {
      {0, "", true},
      {3, "", false},                 // no application for the type
      {0, "kill -KILL $$\n", false},  // killed before it could say
  };
  for (const auto& c : cases) {
    const fs::path folder = qvtest::freshFolder();
    platform::setDesktopOpener(qvtest::writeRecordingScript(folder, c.exitStatus, c.extraCommands));
    std::promise<std::pair<bool, std::thread::id>> answer;
    std::error_code ec;
    ASSERT_TRUE(platform::openWithDesktop(
        "/some/book.pdf",
        [&answer](bool opened) {
          answer.set_value({opened, std::this_thread::get_id()});
        },
        ec))
        << ec.message();
    const auto [opened, thread] = answer.get_future().get();
    EXPECT_EQ(opened, c.opened) << c.exitStatus << " " << c.extraCommands;
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(qvtest::recordedLines(folder).at(1), "/some/book.pdf");
  }
  // An opener that cannot be started is told at once, and the callback never runs.
  platform::setDesktopOpener(qvtest::freshFolder() / "no-opener");
  std::error_code ec;
  bool called = false;
  EXPECT_FALSE(platform::openWithDesktop(
      "/some/book.pdf", [&called](bool) { called = true; }, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(called);
}

}  // namespace

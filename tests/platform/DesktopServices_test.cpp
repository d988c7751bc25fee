// Opening with the desktop: the opener gets the target as its one argument.

#include "platform/DesktopServices.h"

#include "tests/support/RecordingScript.h"
#include "tests/support/RefusingThreads.h"
#include "tests/support/TestEnvironment.h"

#include <cerrno>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Waits (briefly) until the child has ended and waits to be reaped.
bool endsUnreaped(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    if (stat >> pidField >> name >> state && state == "Z") return true;
    ::usleep(10000);
  }
  return false;
}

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

// With no thread to wait for the opener, the caller learns at once that it started, and
// the opener, once ended, is reaped by the next call rather than left a zombie.
TEST_F(DesktopServicesTest, WithoutAWaitingThreadTheStartIsToldAtOnceAndTheOpenerReapedLater) {
  const struct {
    const char* what;
    int granted;  // threads given before the refusals
    bool reapedByALaterCall;
    qvtest::Refusal refusal = qvtest::Refusal::kNoThread;
  } cases[] = {
      {"no thread at all", 0, true},
      {"a thread to reap but none to answer", 1, false},
      {"no memory for a thread", 0, true, qvtest::Refusal::kNoMemory},
      {"memory to reap but none to answer", 1, false, qvtest::Refusal::kNoMemory},
  };
  for (const auto& c : cases) {
    const fs::path folder = qvtest::freshFolder();
    platform::setDesktopOpener(qvtest::writeRecordingScript(
        folder, 3, "cd '" + folder.string() + "' && echo $$ > pid.part && /bin/mv pid.part pid\n"));
    std::vector<std::pair<bool, std::thread::id>> answers;
    std::error_code ec;
    bool started = false;
    EXPECT_NO_THROW(started = platform::openWithDesktop(
                        "/some/book.pdf",
                        [&answers](bool opened) {
                          answers.push_back({opened, std::this_thread::get_id()});
                        },
                        ec, qvtest::refusingThreads(c.granted, c.refusal)))
        << c.what;
    ASSERT_TRUE(started) << c.what << " " << ec.message();
    ASSERT_EQ(answers.size(), 1u) << c.what;
    EXPECT_TRUE(answers[0].first) << c.what;
    EXPECT_EQ(answers[0].second, std::this_thread::get_id()) << c.what;

    pid_t pid = 0;  // written once the record is complete
    for (int i = 0; i < 1000 && !(std::ifstream(folder / "pid") >> pid); ++i) ::usleep(10000);
    EXPECT_EQ(qvtest::recordedLines(folder).at(1), "/some/book.pdf") << c.what;
    ASSERT_GT(pid, 0) << c.what;
    if (!c.reapedByALaterCall) continue;
    ASSERT_TRUE(endsUnreaped(pid)) << c.what;
    EXPECT_FALSE(platform::openWithDesktop("", ec));
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << c.what;
    EXPECT_EQ(errno, ECHILD) << c.what;
  }
}

}  // namespace

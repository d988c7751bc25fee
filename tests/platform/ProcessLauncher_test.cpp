// Starting programs with an argument vector: arguments arrive untouched, children are
// reaped, failures to start are reported.

#include "platform/ProcessLauncher.h"

#include "tests/support/RecordingScript.h"
#include "tests/support/RefusingThreads.h"
#include "tests/support/TestEnvironment.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ProcessLauncherTest, PassesEveryArgumentVerbatimWithoutAShell) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path script = qvtest::writeRecordingScript(folder, 3);
  const std::vector<std::string> arguments = {"--checkonly",     "two words", "quote\"s' and $(touch pwned)",
                                              "; rm -rf /tmp/x", "*",         ""};
  const fs::path work = qvtest::freshFolder("working folder");
  platform::LaunchedProcess launched;
  std::error_code ec;
  ASSERT_TRUE(platform::startProcess({script, arguments, work}, launched, ec)) << ec.message();
  const int status = launched.exitStatus.get();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  std::vector<std::string> expected = {work.string()};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(qvtest::recordedLines(folder), expected);
  EXPECT_FALSE(fs::exists(work / "pwned"));
  // Reaped: the child is no longer ours to wait for, so no zombie is left.
  EXPECT_EQ(::waitpid(launched.pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// With no thread to wait on it, the child is still reported started, and whoever waits for
// its status learns it and reaps it.
TEST(ProcessLauncherTest, AChildWithoutAWaitingThreadIsReapedByWhoeverWaitsForIt) {
  const fs::path folder = qvtest::freshFolder();
  platform::LaunchedProcess launched;
  std::error_code ec;
  ASSERT_TRUE(platform::startProcess({qvtest::writeRecordingScript(folder, 3), {"x"}, folder}, launched, ec,
                                     qvtest::refusingThreads(0)))
      << ec.message();
  const int status = launched.exitStatus.get();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(qvtest::recordedLines(folder), (std::vector<std::string>{folder.string(), "x"}));
  EXPECT_EQ(::waitpid(launched.pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessLauncherTest, ReportsWhatCannotStart) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path notExecutable = folder / "plain.txt";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  struct Case {
    platform::ProcessRequest request;
    std::errc expected;
  };
  const std::vector<Case> cases = {
      {{folder / "missing", {}, {}}, std::errc::no_such_file_or_directory},
      {{notExecutable, {}, {}}, std::errc::permission_denied},
      {{"no-such-program-on-path", {}, {}}, std::errc::no_such_file_or_directory},
      {{qvtest::writeRecordingScript(folder), {}, folder / "missing folder"}, std::errc::no_such_file_or_directory},
      {{"", {}, {}}, std::errc::invalid_argument},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    EXPECT_FALSE(platform::startProcess(c.request, ec)) << c.request.program;
    EXPECT_EQ(ec, std::make_error_code(c.expected)) << c.request.program << ": " << ec.message();
  }
}

TEST(ProcessLauncherTest, FindsBareNamesOnThePathAndKeepsDescriptorsPrivate) {
  const fs::path folder = qvtest::freshFolder();
  // A descriptor without close-on-exec, as a careless library might leave one.
  const int leaked = ::open((folder / "private").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(leaked, 3);
  const std::string check = "test -e /proc/$$/fd/" + std::to_string(leaked) + " && echo inherited >> \"$out\"\n";
  const fs::path script = qvtest::writeRecordingScript(folder, 0, check);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (folder.string() + ":" + path).c_str(), 1);
  platform::LaunchedProcess launched;
  std::error_code ec;
  const bool started = platform::startProcess({"record.sh", {"x"}, folder}, launched, ec);
  setenv("PATH", path.c_str(), 1);
  ::close(leaked);
  ASSERT_TRUE(started) << ec.message();
  EXPECT_EQ(WEXITSTATUS(launched.exitStatus.get()), 0);
  EXPECT_EQ(qvtest::recordedLines(folder), (std::vector<std::string>{folder.string(), "x"}));
}

TEST(ProcessLauncherTest, ChildStartsWithCleanSignalsAndUnknownStatusIsNoSuccess) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path script = qvtest::writeRecordingScript(
      folder, 0,
      // Shell built-ins only: a command it forks would catch the shell with all signals blocked.
      "while read -r name value; do case $name in SigBlk:|SigIgn:) echo \"$name\t$value\" >> \"$out\";; esac; "
      "done < /proc/$$/status\n");
  // The caller's blocked and ignored signals stay the caller's.
  sigset_t blocked;
  sigset_t saved;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &saved), 0);
  const auto savedPipe = std::signal(SIGPIPE, SIG_IGN);
  platform::LaunchedProcess launched;
  std::error_code ec;
  const bool started = platform::startProcess({script, {}, folder}, launched, ec);
  std::signal(SIGPIPE, savedPipe);
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  ASSERT_TRUE(started) << ec.message();
  EXPECT_EQ(WEXITSTATUS(launched.exitStatus.get()), 0);
  const auto lines = qvtest::recordedLines(folder);
  ASSERT_EQ(lines.size(), 3u);
  // Signals 1-31 are the ones a program uses; the C library keeps two of its own above them.
  const auto standardSignals = [](const std::string& line) {
    return std::stoull(line.substr(line.find('\t') + 1), nullptr, 16) & 0x7FFFFFFFull;
  };
  EXPECT_EQ(standardSignals(lines[1]), 0u) << lines[1];
  EXPECT_EQ(standardSignals(lines[2]), 0u) << lines[2];

  // With SIGCHLD ignored the system reaps the child unasked: its status is unknown, never 0.
  const fs::path failing = qvtest::writeRecordingScript(qvtest::freshFolder(), 0);
  const auto savedChild = std::signal(SIGCHLD, SIG_IGN);
  const bool startedUnwatched = platform::startProcess({failing, {}, {}}, launched, ec);
  const int status = startedUnwatched ? launched.exitStatus.get() : 0;
  std::signal(SIGCHLD, savedChild);
  ASSERT_TRUE(startedUnwatched) << ec.message();
  EXPECT_EQ(status, platform::kUnknownExitStatus);
  EXPECT_FALSE(WIFEXITED(status) || WIFSIGNALED(status));
}

}  // namespace

TEST(ProcessLauncherTest, StartsAsideWhatTheCallerDoesNotWaitFor) {
  const fs::path folder = qvtest::freshFolder();
  platform::startProcessDetached({qvtest::writeRecordingScript(folder), {"--checkonly"}, folder});
  // Nothing to learn from a program that cannot start, and nothing to crash on.
  platform::startProcessDetached({folder / "missing", {}, {}});
  for (int waited = 0; waited < 1000 && !fs::exists(folder / "record.txt"); ++waited) ::usleep(10000);
  EXPECT_EQ(qvtest::recordedLines(folder), (std::vector<std::string>{folder.string(), "--checkonly"}));
}

// The environment a detached start hands its child is the one of the call, also when the
// caller changes it before the start's thread gets to run, and when no thread can be had.
TEST(ProcessLauncherTest, ADetachedStartGivesTheChildTheEnvironmentOfTheCall) {
  // A fixed script that writes the variable whole into the file named by its argument.
  const std::string script = "printf '%s\\n' \"$QV_LAUNCH_PROBE\" > \"$1.part\" && /bin/mv \"$1.part\" \"$1\"";
  std::promise<void> callReturned;
  const std::shared_future<void> released = callReturned.get_future().share();
  // Its thread starts the work only once the caller is done with the call.
  const platform::ThreadStarter heldBack = [released](std::function<void()> work) {
    return std::thread([released, work = std::move(work)] {
      released.wait();
      work();
    });
  };
  struct Case {
    const char* what;
    platform::ThreadStarter start;
    std::function<void()> afterTheCall;
  };
  const std::vector<Case> cases = {{"a thread held back", heldBack, [&callReturned] { callReturned.set_value(); }},
                                   {"no thread", qvtest::refusingThreads(0), [] {}},
                                   {"no memory for a thread", qvtest::refusingThreads(0, qvtest::Refusal::kNoMemory),
                                    [] {}}};
  for (const Case& c : cases) {
    const fs::path written = qvtest::freshFolder() / "probe.txt";
    ::setenv("QV_LAUNCH_PROBE", "as at the call", 1);
    platform::startProcessDetached({"/bin/sh", {"-c", script, "sh", written.string()}, {}}, c.start);
    ::setenv("QV_LAUNCH_PROBE", "changed after the call", 1);
    c.afterTheCall();
    for (int waited = 0; waited < 1000 && !fs::exists(written); ++waited) ::usleep(10000);
    std::string seen;
    std::getline(std::ifstream(written), seen);
    EXPECT_EQ(seen, "as at the call") << c.what;
  }
  ::unsetenv("QV_LAUNCH_PROBE");
}

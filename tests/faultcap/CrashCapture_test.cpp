// The crash library in a crashing host: the host and libfaultcap.so are copied into a
// fresh folder with a recording stand-in for the reporter, the host crashes, and the test
// reads what is left behind: the process's end, the dump (by reading it and with lldb),
// and the reporter's working folder and arguments.
#include "tests/faultcap/HostRun.h"
#include "tests/faultcap/MinidumpFile.h"
#include "tests/support/RecordingScript.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

using faultcaptest::MinidumpFile;
using faultcaptest::RunOptions;
using faultcaptest::RunResult;

const char* const kReporter = "faultpost";

class CrashCaptureTest : public ::testing::Test {
 protected:
  // A program folder holding the host under `name`, the library and the stand-in reporter.
  fs::path install(const std::string& name = "crashhost", bool withReporter = true) {
    const fs::path folder =
        fs::canonical(qvtest::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                          std::string("-") + std::to_string(m_installs++)));
    fs::copy_file(QV_CRASH_HOST, folder / name);
    fs::copy_file(QV_FAULTCAP_LIBRARY, folder / "libfaultcap.so");
    if (withReporter) qvtest::writeRecordingScript(folder, 0, {}, kReporter);
    return folder;
  }

  // Crashes the host. Unless the options say otherwise, the user's state folder and home
  // folder are the test's own, so no crash reaches the real ones.
  RunResult crash(const fs::path& host, const std::string& mode, const std::string& extra = {},
                  RunOptions options = {}) {
    std::vector<std::string> arguments{host.string(), mode};
    if (!extra.empty()) arguments.push_back(extra);
    if (!mentions(options, "XDG_STATE_HOME"))
      options.extraEnvironment.push_back("XDG_STATE_HOME=" + stateHome().string());
    if (!mentions(options, "HOME")) options.extraEnvironment.push_back("HOME=" + (stateHome() / "home").string());
    return faultcaptest::runProgram(arguments, options);
  }

  static bool mentions(const RunOptions& options, const std::string& name) {
    for (const std::string& entry : options.extraEnvironment)
      if (entry.rfind(name + "=", 0) == 0) return true;
    return std::find(options.removedEnvironment.begin(), options.removedEnvironment.end(), name) !=
           options.removedEnvironment.end();
  }

  // The state folder the crashes of this test get (created on first use).
  fs::path stateHome() {
    if (m_stateHome.empty())
      m_stateHome =
          qvtest::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string("-state"));
    return m_stateHome;
  }

  // The reporter runs on after the host ended: wait for its record.
  static std::vector<std::string> reporterRecord(const fs::path& recordFolder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> lines = qvtest::recordedLines(recordFolder);
    while (lines.size() < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      lines = qvtest::recordedLines(recordFolder);
    }
    return lines;
  }

  static std::vector<fs::path> dumpsIn(const fs::path& folder) {
    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".dmp") dumps.push_back(entry.path());
    return dumps;
  }

  static bool isUuidName(const fs::path& file) {
    static const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.dmp");
    return std::regex_match(file.filename().string(), kUuid);
  }

  int m_installs = 0;
  fs::path m_stateHome;
};

// The host ends by the signal it got, the dump lies beside it under its name with
// owner-only access, and the reporter ran in the program folder with the program's name.
TEST_F(CrashCaptureTest, EveryFatalSignalLeavesTheDumpStartsTheReporterAndEndsTheProcess) {
  struct Case {
    const char* mode;
    const char* extra;
    int signal;
  };
  const Case cases[] = {{"null-write", "", SIGSEGV}, {"abort", "", SIGABRT},      {"uncaught", "", SIGABRT},
                        {"divide", "", SIGFPE},      {"breakpoint", "", SIGTRAP}, {"illegal", "", SIGILL},
                        {"bus", "", SIGBUS},         {"raise", "31", SIGSYS},     {"kill", "", SIGSEGV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const fs::path folder = install();
    const RunResult result = crash(folder / "crashhost", c.mode, c.extra);
    EXPECT_TRUE(result.endedBySignal(c.signal)) << "status " << result.status;
    EXPECT_EQ(reporterRecord(folder), (std::vector<std::string>{folder.string(), "crashhost"}));
    EXPECT_EQ(dumpsIn(folder), std::vector<fs::path>{folder / "crashhost.dmp"});
    EXPECT_FALSE(fs::exists(stateHome() / "crashhost"));
    struct stat info {};
    ASSERT_EQ(::stat((folder / "crashhost.dmp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const auto dump = MinidumpFile::read(folder / "crashhost.dmp");
    ASSERT_TRUE(dump.has_value());
    EXPECT_EQ(dump->exceptionCode, static_cast<std::uint32_t>(c.signal));
  }
}

TEST_F(CrashCaptureTest, TheDumpHoldsTheStandardStreamsAndNoEnvironment) {
  const fs::path folder = install();
  ASSERT_TRUE(crash(folder / "crashhost", "null-write").endedBySignal(SIGSEGV));
  const auto dump = MinidumpFile::read(folder / "crashhost.dmp");
  ASSERT_TRUE(dump.has_value());
  EXPECT_EQ(dump->streamTypes, (std::vector<std::uint32_t>{3, 4, 5, 6, 7, 0x47670004}));
  EXPECT_EQ(dump->architecture, 9);       // AMD64
  EXPECT_EQ(dump->platformId, 0x8201u);   // Linux
  EXPECT_EQ(dump->exceptionAddress, 0u);  // the null pointer written through
  EXPECT_NE(dump->procStatus.find("\nPid:\t"), std::string::npos);
  EXPECT_EQ(dump->procStatus.find("PATH="), std::string::npos);

  // The crashing thread: its registers point into the host, its stack is in the dump.
  const MinidumpFile::Thread* crashing = dump->thread(dump->exceptionThreadId);
  ASSERT_NE(crashing, nullptr);
  const MinidumpFile::Module* host = dump->moduleNamed((folder / "crashhost").string());
  ASSERT_NE(host, nullptr);
  EXPECT_GE(crashing->instructionPointer, host->base);
  EXPECT_LT(crashing->instructionPointer, host->base + host->size);
  EXPECT_GT(crashing->stackSize, 0u);
  EXPECT_LE(crashing->stackStart, crashing->stackPointer);
  EXPECT_GT(crashing->stackStart + crashing->stackSize, crashing->stackPointer);
  EXPECT_EQ(dump->memoryRanges.front(), std::make_pair(crashing->stackStart, crashing->stackSize));

  // Every module carries its build id; the library and the C runtime are listed.
  EXPECT_NE(dump->moduleNamed((folder / "libfaultcap.so").string()), nullptr);
  bool hasC = false;
  for (const auto& module : dump->modules) {
    EXPECT_FALSE(module.buildIdHex.empty()) << module.name;
    hasC = hasC || module.name.find("/libc.so.6") != std::string::npos;
  }
  EXPECT_TRUE(hasC);
}

TEST_F(CrashCaptureTest, EveryThreadIsInTheDumpWhereTracingIsAllowed) {
  const fs::path folder = install();
  ASSERT_TRUE(crash(folder / "crashhost", "worker").endedBySignal(SIGSEGV));
  const auto dump = MinidumpFile::read(folder / "crashhost.dmp");
  ASSERT_TRUE(dump.has_value());
  // The main thread, three idle threads and the crashing worker; the crashing thread alone
  // where the machine refuses ptrace.
  const std::size_t expected = faultcaptest::ptraceAllowed() ? 5 : 1;
  ASSERT_EQ(dump->threads.size(), expected);
  EXPECT_EQ(dump->threads.front().id, dump->exceptionThreadId);
  EXPECT_EQ(dump->memoryRanges.size(), expected);
  for (const auto& thread : dump->threads) {
    EXPECT_NE(thread.instructionPointer, 0u) << thread.id;
    EXPECT_GT(thread.stackSize, 0u) << thread.id;
  }
}

// Where the machine refuses ptrace (and reading another process's memory), the dump holds
// the crashing thread alone, read from its own signal context and stack.
TEST_F(CrashCaptureTest, WhereTracingIsRefusedTheCrashingThreadIsDumpedAlone) {
  const fs::path folder = install();
  const RunResult result = crash(folder / "crashhost", "worker-without-tracing");
  ASSERT_TRUE(result.endedBySignal(SIGSEGV)) << "status " << result.status;
  const auto dump = MinidumpFile::read(folder / "crashhost.dmp");
  ASSERT_TRUE(dump.has_value());
  ASSERT_EQ(dump->threads.size(), 1u);
  EXPECT_EQ(dump->threads.front().id, dump->exceptionThreadId);
  EXPECT_GT(dump->threads.front().stackSize, 0u);
  EXPECT_NE(dump->moduleNamed((folder / "crashhost").string()), nullptr);
  const std::string backtrace = faultcaptest::lldbBacktrace(folder / "crashhost.dmp", 4);
  EXPECT_NE(faultcaptest::lldbFrame(backtrace, 0).find("writeThroughNullOnWorker()"), std::string::npos) << backtrace;
}

// lldb opens the dump with the very binaries that crashed and names the crashing function
// in frame #0 of the crashing thread; for abort() the frames below libc lead to it.
TEST_F(CrashCaptureTest, LldbNamesTheCrashingFunction) {
  struct Case {
    const char* mode;
    const char* function;
    bool inFrameZero;
    const char* stopReason;
  };
  const Case cases[] = {{"null-write", "writeThroughNull()", true, "signal SIGSEGV"},
                        {"worker", "writeThroughNullOnWorker()", true, "signal SIGSEGV"},
                        {"stack-overflow", "recurseWithoutEnd(", true, "signal SIGSEGV"},
                        {"abort", "abortOnPurpose()", false, "signal SIGABRT"},
                        {"uncaught", "throwUncaught()", false, "signal SIGABRT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const fs::path folder = install();
    crash(folder / "crashhost", c.mode);
    const std::string backtrace = faultcaptest::lldbBacktrace(folder / "crashhost.dmp", 12);
    EXPECT_NE(backtrace.find(c.stopReason), std::string::npos) << backtrace;
    const std::string frame = faultcaptest::lldbFrame(backtrace, 0);
    if (c.inFrameZero) {
      EXPECT_NE(frame.find(c.function), std::string::npos) << backtrace;
    } else {
      EXPECT_NE(backtrace.find(c.function), std::string::npos) << backtrace;
    }
  }
}

TEST_F(CrashCaptureTest, TheDumpIsNamedAfterTheProgramAndReplacesTheLastOne) {
  const fs::path folder = install("updater");
  { std::ofstream(folder / "updater.dmp") << "the previous crash"; }
  ASSERT_TRUE(crash(folder / "updater", "null-write").endedBySignal(SIGSEGV));
  EXPECT_EQ(reporterRecord(folder), (std::vector<std::string>{folder.string(), "updater"}));
  EXPECT_EQ(dumpsIn(folder), std::vector<fs::path>{folder / "updater.dmp"});
  EXPECT_TRUE(MinidumpFile::read(folder / "updater.dmp").has_value());
}

// The handler runs with the fatal signals blocked, and a blocked mask survives execve:
// the reporter must start with none blocked, or a crash of its own would hang it.
TEST_F(CrashCaptureTest, TheReporterStartsWithNoSignalBlocked) {
  const fs::path folder = install("crashhost", false);
  // Read by the shell itself: a child of the shell would see the mask the shell uses
  // while it waits for that child.
  qvtest::writeRecordingScript(
      folder, 0,
      "while read -r line; do case $line in SigBlk:*) echo \"$line\" >> \"$out\";; esac; done < /proc/$$/status\n",
      kReporter);
  ASSERT_TRUE(crash(folder / "crashhost", "null-write").endedBySignal(SIGSEGV));
  std::vector<std::string> lines = reporterRecord(folder);
  for (int wait = 0; lines.size() < 3 && wait < 500; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lines = qvtest::recordedLines(folder);
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "SigBlk:\t0000000000000000");
}

// The reporter gets the standard streams only, never the crashed program's files or sockets.
TEST_F(CrashCaptureTest, TheReporterInheritsNoDescriptorOfTheProgram) {
  const fs::path folder = install("crashhost", false);
  qvtest::writeRecordingScript(
      folder, 0, "if [ -e /proc/$$/fd/50 ]; then echo inherited >> \"$out\"; else echo none >> \"$out\"; fi\n",
      kReporter);
  ASSERT_TRUE(crash(folder / "crashhost", "open-descriptor").endedBySignal(SIGSEGV));
  std::vector<std::string> lines = reporterRecord(folder);
  for (int wait = 0; lines.size() < 3 && wait < 500; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lines = qvtest::recordedLines(folder);
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "none");
}

TEST_F(CrashCaptureTest, AMissingReporterStillLeavesTheDump) {
  const fs::path folder = install("crashhost", false);
  const RunResult result = crash(folder / "crashhost", "null-write");
  EXPECT_TRUE(result.endedBySignal(SIGSEGV)) << "status " << result.status;
  EXPECT_TRUE(MinidumpFile::read(folder / "crashhost.dmp").has_value());
}

// A dump that cannot be moved keeps its uuid name; the reporter starts all the same.
TEST_F(CrashCaptureTest, ADirectoryAtTheDestinationLeavesTheDumpUnderItsUuidName) {
  const fs::path folder = install();
  fs::create_directory(folder / "crashhost.dmp");
  ASSERT_TRUE(crash(folder / "crashhost", "abort").endedBySignal(SIGABRT));
  EXPECT_EQ(reporterRecord(folder).size(), 2u);
  std::vector<fs::path> uuidDumps;
  for (const fs::path& dump : dumpsIn(folder))
    if (isUuidName(dump)) uuidDumps.push_back(dump);
  ASSERT_EQ(uuidDumps.size(), 1u);
  EXPECT_TRUE(MinidumpFile::read(uuidDumps.front()).has_value());
  EXPECT_TRUE(fs::is_directory(folder / "crashhost.dmp"));
}

// The file size limit cuts a dump short as a full disk does. A dump counts only when all of
// it was written: the cut file is removed, and the last good dump stays as it was and still
// opens in lldb; the crash still ends the process, and no reporter starts (it would report
// the last crash as this one). Dumps
// of the same crash differ in size from run to run (address layout, environment), so the
// cut is taken from the good dump: a fixed 1 KiB, and a part of the good dump's size that
// stays below any dump of the host.
TEST_F(CrashCaptureTest, ADumpCutShortLeavesTheLastGoodDumpInPlace) {
  struct Case {
    const char* mode;
    long long fixedLimit;  // bytes; 0: a quarter of the good dump
  };
  const Case cases[] = {{"null-write", 1024}, {"null-write", 0}, {"worker", 0}, {"worker-without-tracing", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.fixedLimit));
    const fs::path folder = install();
    RunOptions goodOptions;
    goodOptions.waitForInheritors = true;
    ASSERT_TRUE(crash(folder / "crashhost", "null-write", {}, goodOptions).endedBySignal(SIGSEGV));
    const std::string good = qvtest::readFile(folder / "crashhost.dmp");
    ASSERT_TRUE(MinidumpFile::read(folder / "crashhost.dmp").has_value());
    ASSERT_TRUE(fs::remove(folder / "record.txt"));

    RunOptions options;
    options.fileSizeLimit = c.fixedLimit != 0 ? c.fixedLimit : static_cast<long long>(good.size() / 4);
    ASSERT_LT(options.fileSizeLimit, static_cast<long long>(good.size()));
    options.waitForInheritors = true;
    const RunResult result = crash(folder / "crashhost", c.mode, {}, options);
    EXPECT_TRUE(result.endedBySignal(SIGSEGV)) << "status " << result.status;
    EXPECT_FALSE(fs::exists(folder / "record.txt"));
    EXPECT_EQ(dumpsIn(folder), std::vector<fs::path>{folder / "crashhost.dmp"});
    EXPECT_TRUE(qvtest::readFile(folder / "crashhost.dmp") == good);
    EXPECT_FALSE(fs::exists(stateHome() / "crashhost" / "crashhost.dmp"));
    const std::string backtrace = faultcaptest::lldbBacktrace(folder / "crashhost.dmp", 4);
    EXPECT_NE(faultcaptest::lldbFrame(backtrace, 0).find("writeThroughNull()"), std::string::npos) << backtrace;
  }
}

// Where the program's folder cannot be written (an installation owned by root), the dump
// goes to the user's state folder, in a folder named after the program, and the reporter
// beside the program starts there; an XDG_STATE_HOME that cannot be written gives way to
// ~/.local/state. Where no folder can be written, there is no dump, the reporter does not
// start (it would report the older dump beside the program), and the process still ends
// by its signal.
TEST_F(CrashCaptureTest, AnUnwritableProgramFolderPutsTheDumpInTheUsersStateFolder) {
  const fs::path home = qvtest::freshFolder("unwritable-home");
  const fs::path state = qvtest::freshFolder("unwritable-state");
  const fs::path lockedState = qvtest::freshFolder("unwritable-locked-state");
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    fs::path expectedFolder;  // empty: no dump anywhere
  };
  const Case cases[] = {
      {"XDG_STATE_HOME", {"XDG_STATE_HOME=" + state.string(), "HOME=" + home.string()}, state / "crashhost"},
      {"HOME", {"HOME=" + home.string()}, home / ".local" / "state" / "crashhost"},
      // A relative XDG_STATE_HOME is to be ignored.
      {"relative XDG_STATE_HOME",
       {"XDG_STATE_HOME=state", "HOME=" + home.string()},
       home / ".local" / "state" / "crashhost"},
      {"unwritable XDG_STATE_HOME",
       {"XDG_STATE_HOME=" + lockedState.string(), "HOME=" + home.string()},
       home / ".local" / "state" / "crashhost"},
      {"XDG_STATE_HOME that cannot exist",
       {"XDG_STATE_HOME=/proc/nope", "HOME=" + home.string()},
       home / ".local" / "state" / "crashhost"},
      {"unwritable state folder and no HOME", {"XDG_STATE_HOME=" + lockedState.string()}, {}},
      {"no state folder at all", {"XDG_STATE_HOME=/proc/nope"}, {}},
  };
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
  RunOptions probeOptions;
  probeOptions.withoutOverridingFilePermissions = true;
  fs::permissions(lockedState, readOnly);
  const fs::path probe = lockedState / "probe";
  faultcaptest::runProgram({"/bin/sh", "-c", "echo > \"$0\"", probe.string()}, probeOptions);
  if (fs::exists(probe)) {
    fs::permissions(lockedState, fs::perms::owner_all, fs::perm_options::add);
    GTEST_SKIP() << "this machine cannot take write access to a folder away from the tests";
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = install("crashhost", false);
    const fs::path recordFolder = qvtest::freshFolder(std::string("unwritable-record-") + std::to_string(m_installs));
    fs::rename(qvtest::writeRecordingScript(recordFolder, 0, {}, kReporter), folder / kReporter);
    std::ofstream(folder / "crashhost.dmp") << "an older crash";
    if (!c.expectedFolder.empty()) {
      fs::create_directories(c.expectedFolder);
      std::ofstream(c.expectedFolder / "crashhost.dmp") << "the previous crash";
    }
    fs::permissions(folder, readOnly);
    RunOptions options = probeOptions;
    options.extraEnvironment = c.environment;
    options.removedEnvironment = {"XDG_STATE_HOME", "HOME"};
    options.waitForInheritors = true;
    const RunResult result = crash(folder / "crashhost", "null-write", {}, options);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);

    EXPECT_TRUE(result.endedBySignal(SIGSEGV)) << "status " << result.status;
    EXPECT_EQ(dumpsIn(folder), std::vector<fs::path>{folder / "crashhost.dmp"});
    EXPECT_EQ(qvtest::readFile(folder / "crashhost.dmp"), "an older crash");
    EXPECT_TRUE(dumpsIn(lockedState).empty());
    if (c.expectedFolder.empty()) {
      EXPECT_FALSE(fs::exists(recordFolder / "record.txt"));
      continue;
    }
    EXPECT_EQ(reporterRecord(recordFolder), (std::vector<std::string>{c.expectedFolder.string(), "crashhost"}));
    EXPECT_EQ(dumpsIn(c.expectedFolder), std::vector<fs::path>{c.expectedFolder / "crashhost.dmp"});
    const auto dump = MinidumpFile::read(c.expectedFolder / "crashhost.dmp");
    ASSERT_TRUE(dump.has_value());
    EXPECT_NE(dump->moduleNamed((folder / "crashhost").string()), nullptr);
    fs::remove_all(c.expectedFolder);
  }
  fs::permissions(lockedState, fs::perms::owner_all, fs::perm_options::add);
}

// The state folder is made when the first dump needs it, for the user alone.
TEST_F(CrashCaptureTest, TheStateFolderIsMadeForTheUserAlone) {
  const fs::path home = qvtest::freshFolder("fresh-home");
  const fs::path folder = install("crashhost", false);
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(folder, readOnly);
  RunOptions options;
  options.withoutOverridingFilePermissions = true;
  options.extraEnvironment = {"HOME=" + home.string()};
  options.removedEnvironment = {"XDG_STATE_HOME"};
  const RunResult result = crash(folder / "crashhost", "abort", {}, options);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  if (!dumpsIn(folder).empty()) GTEST_SKIP() << "this machine cannot take write access to a folder away from the tests";
  EXPECT_TRUE(result.endedBySignal(SIGABRT)) << "status " << result.status;
  for (const fs::path& made : {home / ".local", home / ".local" / "state", home / ".local" / "state" / "crashhost"}) {
    SCOPED_TRACE(made.string());
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
  }
  struct stat info {};
  ASSERT_EQ(::stat((home / ".local" / "state" / "crashhost" / "crashhost.dmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Two threads crash at the same moment: one dump, of whichever came first, and the
// process ends once, by that thread's signal.
TEST_F(CrashCaptureTest, ACrashDuringACrashEndsTheProcessOnce) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const fs::path folder = install();
    const RunResult result = crash(folder / "crashhost", "two-at-once");
    ASSERT_TRUE(result.endedBySignal(SIGSEGV) || result.endedBySignal(SIGABRT)) << "status " << result.status;
    EXPECT_EQ(dumpsIn(folder), std::vector<fs::path>{folder / "crashhost.dmp"});
    const auto dump = MinidumpFile::read(folder / "crashhost.dmp");
    ASSERT_TRUE(dump.has_value());
    EXPECT_EQ(dump->exceptionCode, static_cast<std::uint32_t>(WTERMSIG(result.status)));
    EXPECT_EQ(reporterRecord(folder).size(), 2u);
  }
}

// A worker thread has no alternate stack: its stack overflow gives no dump, but the
// process still ends by the signal instead of hanging.
TEST_F(CrashCaptureTest, AStackOverflowOnAWorkerThreadStillEndsTheProcess) {
  const fs::path folder = install();
  const RunResult result = crash(folder / "crashhost", "worker-stack-overflow");
  EXPECT_TRUE(result.endedBySignal(SIGSEGV)) << "status " << result.status;
}

}  // namespace

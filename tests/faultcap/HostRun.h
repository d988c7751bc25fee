#pragma once
// Starting the crash hosts and lldb from the tests: an argument vector, a time limit
// (a hang fails the test instead of stalling the suite), no core files.

#include <filesystem>
#include <string>
#include <vector>

namespace faultcaptest {

struct RunOptions {
  std::filesystem::path output = "/dev/null";   // standard output and error
  std::vector<std::string> extraEnvironment;    // NAME=value, in place of an inherited NAME
  std::vector<std::string> removedEnvironment;  // NAMEs the program does not inherit
  int timeoutSeconds = 60;
  // Runs the program without the capability that lets root write anywhere, so a folder
  // without write permission is unwritable for it too.
  bool withoutOverridingFilePermissions = false;
  // The largest file the program may write (RLIMIT_FSIZE, in bytes), as a full disk cuts a
  // file short; negative for no limit.
  long long fileSizeLimit = -1;
  // Waits, within the time limit, until every process that inherited the program's
  // standard streams (a reporter it started) has ended too; the output is then discarded.
  bool waitForInheritors = false;
};

struct RunResult {
  bool finished = false;  // false: killed at the time limit
  int status = 0;         // as waitpid reports it
  bool endedBySignal(int signal) const;
};

// Runs `arguments` (the first is looked up in PATH when it has no slash).
RunResult runProgram(const std::vector<std::string>& arguments, const RunOptions& options = {});

// Whether this machine lets a process trace a child of its own with ptrace.
bool ptraceAllowed();

// lldb's backtrace of the crashing thread in `dump` (the first `frames` frames), or the
// reason there is none.
std::string lldbBacktrace(const std::filesystem::path& dump, int frames);

// The text after "`" on the line of frame #`index` in an lldb backtrace ("" if absent):
// the module-qualified function, such as "writeThroughNull() at CrashHost.cpp:28".
std::string lldbFrame(const std::string& backtrace, int index);

}  // namespace faultcaptest

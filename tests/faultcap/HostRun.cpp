/*
 * Runs a program in a forked child with its own output file, environment and limits, and waits for
 * it no longer than a deadline. Everything that allocates, such as the argument and environment
 * arrays, is built before the fork, so the child only makes system calls until exec. The parent
 * polls for the exit, kills the child when time is up, and can then wait on a pipe for processes
 * that inherited its streams. The lldb functions build on this: one runs the debugger into a text
 * file beside the dump, the other picks one frame out of that text.
 */
#include "tests/faultcap/HostRun.h"

#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace faultcaptest {

namespace {

// Runs in the forked child: only system calls until execvpe.
[[noreturn]] void startChild(char* const* arguments, char* const* environment, const RunOptions& options,
                             const char* output) {
  // The descriptors opened here close on exec, but the copies dup2 makes do not carry that flag,
  // so the program starts with just its three standard streams from this function.
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  }
  if (in >= 0) ::dup2(in, STDIN_FILENO);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // Zero is a real limit here, and only a negative value leaves the inherited one in place. The
  // limit also covers the output when that is a regular file.
  if (options.fileSizeLimit >= 0) {
    const auto bytes = static_cast<rlim_t>(options.fileSizeLimit);
    const rlimit fileSize{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
  }
  // The bounding set caps what root gains at exec, so the drop takes effect in the program started
  // below.
  if (options.withoutOverridingFilePermissions) ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  ::execvpe(arguments[0], arguments, environment);
  ::_exit(127);
}

// An entry without "=" is returned whole, since find then gives npos. "A=b=c" gives "A".
std::string variableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment without the names the options remove or set themselves.
std::vector<std::string> inheritedEnvironment(const RunOptions& options) {
  // Names that are set anew are filtered out as well, so that the final environment does not hold
  // an inherited entry beside its replacement.
  std::vector<std::string> names = options.removedEnvironment;
  for (const std::string& entry : options.extraEnvironment) names.push_back(variableName(entry));
  std::vector<std::string> texts;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::find(names.begin(), names.end(), variableName(*entry)) == names.end()) texts.emplace_back(*entry);
  }
  return texts;
}

// The pointers lead into the strings of `texts`, which must outlive the result and stay unchanged.
// The closing null is what exec takes as the end of the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

// Reads `fd` until every writer has closed it, or until the deadline.
bool readUntilClosed(int fd, std::chrono::steady_clock::time_point deadline) {
  char buffer[4096];
  for (;;) {
    // The time left is worked out anew each round, so interrupted or repeated waits cannot stretch
    // the deadline.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which ends the loop.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read of zero bytes means end of file: no process holds a write end any more.
    if (got == 0) return true;
    if (got < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool RunResult::endedBySignal(int signal) const {
  // A run killed at the time limit is not `finished`, so its SIGKILL does not count as the
  // program's own end.
  return finished && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

RunResult runProgram(const std::vector<std::string>& arguments, const RunOptions& options) {
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> environmentTexts = inheritedEnvironment(options);
  environmentTexts.insert(environmentTexts.end(), options.extraEnvironment.begin(), options.extraEnvironment.end());
  const std::vector<char*> argv = pointers(argumentTexts);
  const std::vector<char*> envp = pointers(environmentTexts);
  // The inheritors are waited for on a pipe that only they hold once the program has ended.
  int streams[2] = {-1, -1};
  if (options.waitForInheritors && ::pipe2(streams, O_CLOEXEC) != 0) return {};
  // The child opens this path itself, so "self" is the child and the number is the write end it
  // inherited. That gives its standard streams a new write end, while the original closes on exec.
  const std::string output =
      options.waitForInheritors ? "/proc/self/fd/" + std::to_string(streams[1]) : options.output.string();

  const pid_t child = ::fork();
  if (child == 0) startChild(argv.data(), envp.data(), options, output.c_str());
  // The parent's own write end must go, or the read end would never reach end of file.
  if (options.waitForInheritors) ::close(streams[1]);
  RunResult result;
  if (child < 0) {
    if (options.waitForInheritors) ::close(streams[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  while (::waitpid(child, &result.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &result.status, 0);
      if (options.waitForInheritors) ::close(streams[0]);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.finished = true;
  if (options.waitForInheritors) {
    // The inheritors share the program's deadline. If they outlast it, `finished` is false
    // although `status` holds the program's real exit.
    result.finished = readUntilClosed(streams[0], deadline);
    ::close(streams[0]);
  }
  return result;
}

bool ptraceAllowed() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  // PTRACE_SEIZE attaches without stopping the child, which is paused just to stay alive for the
  // attempt.
  const bool allowed = ::ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return allowed;
}

std::string lldbBacktrace(const std::filesystem::path& dump, int frames) {
  const std::filesystem::path output = dump.parent_path() / "lldb-output.txt";
  RunOptions options;
  options.output = output;
  options.timeoutSeconds = 60;
  // Debian's lldb looks for its Python helpers here; without it, it warns on every start.
  options.extraEnvironment = {"PYTHONPATH=/usr/lib/llvm-14/lib/python3.11/dist-packages"};
  const RunResult result = runProgram({"lldb", "--batch", "--no-lldbinit", "--no-use-colors", "--core", dump.string(),
                                       "--one-line", "thread backtrace -c " + std::to_string(frames)},
                                      options);
  const std::string text = qvtest::readFile(output);
  if (!result.finished) return "lldb did not finish in time:\n" + text;
  // 127 is what startChild exits with when exec fails. Other exit codes still return the text,
  // whatever lldb wrote.
  if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) == 127) return "lldb could not run:\n" + text;
  return text;
}

std::string lldbFrame(const std::string& backtrace, int index) {
  std::istringstream lines(backtrace);
  // The colon keeps frame 1 from matching "frame #10:".
  const std::string marker = "frame #" + std::to_string(index) + ":";
  for (std::string line; std::getline(lines, line);) {
    if (line.find(marker) == std::string::npos) continue;
    const std::size_t tick = line.find('`');
    return tick == std::string::npos ? line : line.substr(tick + 1);
  }
  return {};
}

}  // namespace faultcaptest

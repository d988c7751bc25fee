#pragma once
// Starting another program: posix_spawn with an argument vector, never a shell. The
// child inherits the environment but no descriptor beyond 0-2, no blocked or ignored
// signal, and it is reaped by a waiting thread, so no zombie is left and SIGCHLD stays
// as it is.

#include "platform/WorkerThreads.h"

#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

struct ProcessRequest {
  // A path (used as given), or a bare name looked up on PATH.
  std::filesystem::path program;
  // The arguments after argv[0]; argv[0] is the program as given.
  std::vector<std::string> arguments;
  // The child's working folder; empty keeps the caller's.
  std::filesystem::path workingFolder;
};

// The exit status of a child whose status could not be learned: neither an exit nor a
// signal by the wait-status macros.
inline constexpr int kUnknownExitStatus = -1;

struct LaunchedProcess {
  int pid = -1;
  // The child's wait status (as waitpid reports it) once it has ended and been reaped;
  // kUnknownExitStatus when it could not be learned. Callers that do not care simply drop it.
  std::shared_future<int> exitStatus;
};

// Starts the program. False, with ec set, when it could not be started (missing or not
// executable program, missing working folder, resources exhausted).
// The child is reaped on a thread from `start`; when none can be had, whoever first waits
// for exitStatus waits for the child on its own thread.
bool startProcess(const ProcessRequest& request, LaunchedProcess& launched, std::error_code& ec,
                  const ThreadStarter& start = startThread);
bool startProcess(const ProcessRequest& request, std::error_code& ec);
// Starts the program from a thread of its own (from `start`), which then reaps it: the caller
// neither waits for the start (the spawn lasts until the child has loaded its program) nor
// learns whether it worked. The child gets the environment as it is at the call. When no
// thread can be had, the program is started from the calling thread.
void startProcessDetached(ProcessRequest request, const ThreadStarter& start = startThread);

}  // namespace platform

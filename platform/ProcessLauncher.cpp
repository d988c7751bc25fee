#include "platform/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <memory>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// posix_spawn's file actions and attributes, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    m_ready = posix_spawn_file_actions_init(&m_actions) == 0;
    m_attributesReady = posix_spawnattr_init(&m_attributes) == 0;
  }
  ~SpawnSetup() {
    if (m_ready) posix_spawn_file_actions_destroy(&m_actions);
    if (m_attributesReady) posix_spawnattr_destroy(&m_attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Only 0-2 reach the child: descriptors the caller holds (lock files, sockets) stay private.
  int configure(const std::filesystem::path& workingFolder) {
    if (!m_ready || !m_attributesReady) return ENOMEM;
    if (!workingFolder.empty()) {
      if (const int error = posix_spawn_file_actions_addchdir_np(&m_actions, workingFolder.c_str())) return error;
    }
    if (const int error = posix_spawn_file_actions_addclosefrom_np(&m_actions, 3)) return error;
    return resetSignals();
  }
  const posix_spawn_file_actions_t* actions() const { return &m_actions; }
  const posix_spawnattr_t* attributes() const { return &m_attributes; }

 private:
  // The child starts with no signal blocked and every signal at its default action: a
  // mask or an ignored SIGPIPE of the calling thread is no business of another program.
  int resetSignals() {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (const int error = posix_spawnattr_setsigmask(&m_attributes, &none)) return error;
    if (const int error = posix_spawnattr_setsigdefault(&m_attributes, &all)) return error;
    return posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  posix_spawn_file_actions_t m_actions{};
  posix_spawnattr_t m_attributes{};
  bool m_ready = false;
  bool m_attributesReady = false;
};

// The environment as it is at construction, for a child started later from another thread:
// a setenv meanwhile may move or free what `environ` points to, under that thread's feet.
class EnvironmentCopy {
 public:
  EnvironmentCopy() {
    for (char** entry = environ; entry && *entry; ++entry) m_entries.emplace_back(*entry);
    for (std::string& entry : m_entries) m_pointers.push_back(entry.data());
    m_pointers.push_back(nullptr);
  }
  EnvironmentCopy(const EnvironmentCopy&) = delete;
  EnvironmentCopy& operator=(const EnvironmentCopy&) = delete;

  char* const* entries() const { return m_pointers.data(); }

 private:
  std::vector<std::string> m_entries;
  std::vector<char*> m_pointers;  // into m_entries, then a null
};

std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The child's wait status once it has ended; kUnknownExitStatus when it is not ours to
// learn (SIGCHLD ignored reaps children unasked): never a made-up success.
int waitForChild(pid_t pid) {
  int waitStatus = 0;
  pid_t reaped = -1;
  while ((reaped = ::waitpid(pid, &waitStatus, 0)) < 0 && errno == EINTR) {
  }
  return reaped == pid ? waitStatus : kUnknownExitStatus;
}

// Waits for the child on a thread of its own, so that it never lingers as a zombie. When
// no thread can be had, whoever first waits for the status waits for the child, and reaps it.
std::shared_future<int> reapInBackground(pid_t pid, const ThreadStarter& start) {
  auto status = std::make_shared<std::promise<int>>();
  if (startDetached(start, [pid, status] { status->set_value(waitForChild(pid)); }))
    return status->get_future().share();
  return std::async(std::launch::deferred, waitForChild, pid).share();
}

// Starts the program with this environment (a null-terminated array of "NAME=value").
bool spawn(const ProcessRequest& request, char* const* environment, pid_t& pid, std::error_code& ec) {
  ec.clear();
  const std::string program = request.program.string();
  if (program.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  SpawnSetup setup;
  if (const int error = setup.configure(request.workingFolder)) {
    ec = std::error_code(error, std::generic_category());
    return false;
  }
  auto argv = argumentVector(program, request.arguments);
  // A bare name is looked up on PATH; anything with a '/' is used as given.
  const bool searchPath = program.find('/') == std::string::npos;
  const int error =
      searchPath ? posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environment)
                 : posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environment);
  if (error != 0) {
    ec = std::error_code(error, std::generic_category());
    return false;
  }
  return true;
}

}  // namespace

bool startProcess(const ProcessRequest& request, LaunchedProcess& launched, std::error_code& ec,
                  const ThreadStarter& start) {
  pid_t pid = -1;
  if (!spawn(request, environ, pid, ec)) return false;
  launched.pid = pid;
  launched.exitStatus = reapInBackground(pid, start);
  return true;
}

bool startProcess(const ProcessRequest& request, std::error_code& ec) {
  LaunchedProcess ignored;
  return startProcess(request, ignored, ec);
}

void startProcessDetached(ProcessRequest request, const ThreadStarter& start) {
  // Taken here: the caller's thread is the one that may change the environment next.
  auto environment = std::make_shared<const EnvironmentCopy>();
  auto shared = std::make_shared<const ProcessRequest>(std::move(request));
  const bool started = startDetached(start, [shared, environment] {
    pid_t pid = -1;
    std::error_code ignored;
    if (spawn(*shared, environment->entries(), pid, ignored)) waitForChild(pid);
  });
  if (started) return;
  // No thread to start it from: it starts from this one, and a thread of its own waits
  // for it if one can be had (else the child is reaped with this program, when it ends).
  pid_t pid = -1;
  std::error_code ignored;
  if (spawn(*shared, environment->entries(), pid, ignored)) reapInBackground(pid, start);
}

}  // namespace platform

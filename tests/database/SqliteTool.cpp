/*
 * Runs the sqlite3 command-line program as a child process, either to completion with its output
 * collected, or kept alive in an open transaction so that it holds a lock. The lock holder feeds
 * SQL through a pipe and learns from a marker file beside the database that the lock is taken. The
 * child lives as long as that pipe stays open, so closing it comes before waiting for the exit.
 */
#include "tests/database/SqliteTool.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace dbtest {
namespace {

// Both ends stay -1 if the pipe cannot be made. There is no destructor: whoever creates one closes
// its ends.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
};

// The dup2 copies lose close-on-exec while the originals keep it, so the child never inherits the
// pipe's other end.
pid_t spawnTool(const std::vector<std::string>& arguments, int standardInput, int standardOutput) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (standardInput >= 0) posix_spawn_file_actions_adddup2(&actions, standardInput, 0);
  posix_spawn_file_actions_adddup2(&actions, standardOutput, 1);
  posix_spawn_file_actions_adddup2(&actions, standardOutput, 2);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string runSqliteTool(const std::filesystem::path& database, const std::string& sql) {
  Pipe output;
  pid_t pid = spawnTool({"sqlite3", database.string(), sql}, -1, output.write);
  ::close(output.write);
  std::string text;
  char buffer[65536];
  // Reading to end of file before waiting keeps a child with much output from blocking on a full
  // pipe.
  for (ssize_t got; (got = ::read(output.read, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(output.read);
  EXPECT_GE(pid, 0) << "sqlite3 could not be started";
  if (pid >= 0) {
    EXPECT_EQ(waitFor(pid), 0) << "sqlite3 failed on: " << sql << "\n" << text;
  }
  return text;
}

ToolLockHolder::ToolLockHolder(const std::filesystem::path& database, Kind kind) {
  std::filesystem::path marker = database;
  marker += ".locked";
  // A marker left by an earlier holder would otherwise pass for this one's lock.
  std::filesystem::remove(marker);
  Pipe input;
  int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  m_pid = spawnTool({"sqlite3", database.string()}, input.read, discard);
  ::close(discard);
  ::close(input.read);
  m_input = input.write;
  // The marker is written only after the lock is taken; .once writes it without a shell.
  // A read inside a transaction keeps its shared lock until the transaction ends.
  const std::string begin =
      kind == Kind::Exclusive ? "BEGIN EXCLUSIVE;\n" : "BEGIN;\nSELECT COUNT(*) FROM sqlite_master;\n";
  std::string commands = begin + ".once '" + marker.string() + "'\nSELECT 'locked';\n";
  if (m_pid < 0 || ::write(m_input, commands.data(), commands.size()) != static_cast<ssize_t>(commands.size())) return;
  // Gives up after about 30 seconds (3000 sleeps of 10 ms), leaving m_locked false.
  for (int i = 0; i < 3000 && !m_locked; ++i) {
    std::error_code ec;
    // On error file_size returns the largest value, not 0, so ec must be checked too.
    m_locked = std::filesystem::file_size(marker, ec) > 0 && !ec;
    if (!m_locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ToolLockHolder::release() {
  if (m_input >= 0) ::close(m_input);
  m_input = -1;
  // Returns only once the child has exited; resetting the members lets the destructor call this
  // again harmlessly.
  if (m_pid >= 0) waitFor(m_pid);
  m_pid = -1;
  m_locked = false;
}

ToolLockHolder::~ToolLockHolder() { release(); }

}  // namespace dbtest

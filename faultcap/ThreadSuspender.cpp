/*
 * Holds a process's other threads still through ptrace, finding them by reading its task folder
 * with raw getdents64 calls. stopAll comes first, readContext works while the threads are held,
 * and releaseAll, which the destructor also runs, detaches them. The list of stopped threads in
 * the scratch is the shared state: stopOne adds to it, and its count tells releaseAll whom to let
 * go.
 */
#include "faultcap/ThreadSuspender.h"

#include "faultcap/CpuContext.h"
#include "faultcap/CrashScratch.h"
#include "faultcap/SignalSafe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faultcap {

namespace {

constexpr int kStopWaitMilliseconds = 1000;

// Follows the record layout that getdents64 fills in. The name runs on past its one declared
// element to a zero byte, so recordLength, not sizeof, leads to the next record.
struct DirectoryEntry64 {
  ino64_t inode;
  off64_t offset;
  unsigned short recordLength;
  unsigned char type;
  char name[1];
};

// Gives 0 for a name that is not all digits, which lets stopAll skip "." and "..".
pid_t parseTid(const char* name) {
  pid_t tid = 0;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return 0;
    tid = tid * 10 + (*name - '0');
  }
  return tid;
}

}  // namespace

ThreadSuspender::ThreadSuspender(CrashScratch& scratch) : m_scratch(scratch) { m_scratch.stoppedCount = 0; }

ThreadSuspender::~ThreadSuspender() { releaseAll(); }

ThreadSuspender::Attach ThreadSuspender::stopOne(pid_t tid) {
  // Seizing attaches without stopping the thread; the interrupt that follows stops it. ESRCH means
  // the thread has ended, while any other error makes stopAll give up.
  if (::ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) return errno == ESRCH ? Attach::Gone : Attach::Refused;
  if (::ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) return Attach::Gone;
  const std::int64_t deadline = monotonicMilliseconds() + kStopWaitMilliseconds;
  for (;;) {
    int status = 0;
    // __WALL makes the wait cover threads made by clone, and WNOHANG returns at once so that the
    // deadline can be checked.
    const pid_t waited = ::waitpid(tid, &status, __WALL | WNOHANG);
    if (waited == tid && WIFSTOPPED(status)) {
      // Our interrupt (or a group stop) is an event stop; any other stop holds back a
      // signal that was on its way to the thread.
      const bool eventStop = (status >> 16) != 0;
      // A stop for SIGTERM has status 0x0f7f: nothing above bit 15, so signal 15 is kept for
      // releaseAll to deliver.
      m_scratch.stopped[m_scratch.stoppedCount++] = StoppedThread{tid, eventStop ? 0 : WSTOPSIG(status)};
      return Attach::Stopped;
    }
    if (waited == tid || (waited < 0 && errno != EINTR)) return Attach::Gone;
    if (monotonicMilliseconds() > deadline) return Attach::Gone;
    sleepMilliseconds(1);
  }
}

bool ThreadSuspender::stopAll(pid_t pid, pid_t crashingTid) {
  char path[64] = "/proc/";
  std::memcpy(appendDecimal(path + 6, static_cast<std::uint64_t>(pid)), "/task", 6);
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(8) char entries[4096];
  bool refused = false;
  for (long got; !refused && (got = ::syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0;) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry64*>(entries + at);
      at += entry->recordLength;
      const pid_t tid = parseTid(entry->name);
      if (tid <= 0 || tid == crashingTid) continue;
      // One place of kMaxThreads is left free, since the crashing thread is not in this list.
      if (m_scratch.stoppedCount == CrashScratch::kMaxThreads - 1) break;
      if (stopOne(tid) == Attach::Refused) {
        refused = true;
        break;
      }
    }
  }
  ::close(fd);
  if (refused) releaseAll();
  return !refused;
}

bool ThreadSuspender::readContext(pid_t tid, ContextAmd64& out) {
  user_regs_struct registers{};
  user_fpregs_struct floating{};
  if (::ptrace(PTRACE_GETREGS, tid, nullptr, &registers) != 0) return false;
  // Without the floating-point registers the context is still useful, so they are zeroed and the
  // call succeeds.
  if (::ptrace(PTRACE_GETFPREGS, tid, nullptr, &floating) != 0) std::memset(&floating, 0, sizeof floating);
  contextFromPtrace(registers, floating, out);
  return true;
}

void ThreadSuspender::releaseAll() {
  for (std::size_t i = 0; i < m_scratch.stoppedCount; ++i) {
    const StoppedThread& thread = m_scratch.stopped[i];
    ::ptrace(PTRACE_DETACH, thread.tid, nullptr, reinterpret_cast<void*>(static_cast<long>(thread.pendingSignal)));
  }
  // With the count at 0, the destructor's call after an explicit release does nothing.
  m_scratch.stoppedCount = 0;
}

}  // namespace faultcap

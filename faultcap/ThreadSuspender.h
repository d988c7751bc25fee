#pragma once
// Stops the threads of the crashed process with ptrace, from the dumping child, so their
// registers and stacks can be read; lets them go again afterwards. Signal-safe.

#include "faultcap/MinidumpFormat.h"

#include <sys/types.h>

namespace faultcap {

struct CrashScratch;

class ThreadSuspender {
 public:
  explicit ThreadSuspender(CrashScratch& scratch);
  ~ThreadSuspender();
  ThreadSuspender(const ThreadSuspender&) = delete;
  ThreadSuspender& operator=(const ThreadSuspender&) = delete;

  // Stops every thread of `pid` but `crashingTid` (blocked in the signal handler) and lists
  // them in scratch.stopped. False when ptrace is refused: then no thread is held. Threads
  // that end meanwhile or do not stop within a second are left out.
  bool stopAll(pid_t pid, pid_t crashingTid);

  // The registers of a thread that stopAll stopped; false when ptrace cannot read them.
  static bool readContext(pid_t tid, ContextAmd64& out);

  // Lets every stopped thread run on, with any signal that arrived while it was held.
  void releaseAll();

 private:
  enum class Attach { Stopped, Gone, Refused };
  Attach stopOne(pid_t tid);

  CrashScratch& m_scratch;
};

}  // namespace faultcap

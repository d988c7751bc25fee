#pragma once
// For a child process only: leaves no room in its address space for the stack of a new
// thread, so that the system refuses the next thread the process starts, as when memory
// runs out. A few megabytes stay for the process's other allocations; the stacks of
// threads that ended before are made too small to be taken again. False when it cannot.

#include <fstream>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qvtest {

inline bool leaveNoRoomForThreads() {
  pthread_attr_t bigStacks;
  if (::pthread_attr_init(&bigStacks) != 0 || ::pthread_attr_setstacksize(&bigStacks, 64u << 20) != 0 ||
      ::pthread_setattr_default_np(&bigStacks) != 0)
    return false;
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  if (!(statm >> pages)) return false;
  const rlimit limit{pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + (4ull << 20), RLIM_INFINITY};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace qvtest

#pragma once
// The id of a process that has ended and been reaped: a name for "a process that is gone".

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

inline pid_t endedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

}  // namespace qvtest

#pragma once
// The mappings and loaded ELF modules of a process, read from its maps file at crash
// time (libraries load after the handler is installed). Signal-safe: it fills the
// tables in CrashScratch and allocates nothing.

#include <sys/types.h>

namespace faultcap {

struct CrashScratch;
class MemoryReader;

class ProcessMaps {
 public:
  // Fills scratch.regions and scratch.modules from /proc/<pid>/maps; reads each module's
  // GNU build id from its mapped ELF headers through `memory`. Leaves both tables empty
  // when the file cannot be read; entries beyond the tables' capacity are dropped.
  static void load(pid_t pid, const MemoryReader& memory, CrashScratch& scratch);
};

}  // namespace faultcap

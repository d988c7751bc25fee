#pragma once
// Everything the crash path needs, mapped once when the handler is installed, so that
// nothing is allocated after a crash. Untouched pages cost no memory until then.

#include "faultcap/MinidumpFormat.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace faultcap {

// One mapping of the crashed process, from its maps file.
struct Region {
  std::uint64_t start;
  std::uint64_t end;
  bool readable;
};

// One loaded ELF file: from the start of its offset-0 mapping (the ELF header) to the end
// of its last mapping.
struct ModuleInfo {
  std::uint64_t base;
  std::uint64_t end;
  std::uint64_t device;
  std::uint64_t inode;
  std::uint32_t nameOffset;  // into CrashScratch::namePool, terminated
  std::uint32_t nameLength;
  std::uint8_t buildId[64];
  std::uint32_t buildIdLength;
  // Where the writer put the name and the CodeView record.
  std::uint32_t nameRva;
  LocationDescriptor codeView;
};

// One thread stopped by the dumping child.
struct StoppedThread {
  pid_t tid;
  int pendingSignal;  // handed back when the thread is let go
};

// The crash as the signal handler saw it.
struct CrashContext {
  int signal;
  int code;
  std::uint64_t address;
  pid_t pid;
  pid_t tid;
  ContextAmd64 context;
};

struct CrashScratch {
  static constexpr std::size_t kMaxRegions = 16384;
  static constexpr std::size_t kMaxModules = 2048;
  static constexpr std::size_t kNamePoolSize = 1 << 20;
  static constexpr std::size_t kMaxThreads = 4096;
  static constexpr std::size_t kIoBufferSize = 64 * 1024;
  static constexpr std::size_t kMaxNameUnits = 8192;

  CrashContext crash;

  Region regions[kMaxRegions];
  std::size_t regionCount;
  ModuleInfo modules[kMaxModules];
  std::size_t moduleCount;
  char namePool[kNamePoolSize];
  std::size_t namePoolUsed;

  StoppedThread stopped[kMaxThreads];
  std::size_t stoppedCount;
  Thread threadRecords[kMaxThreads];
  std::size_t threadCount;

  ContextAmd64 otherContext;
  char16_t nameUnits[kMaxNameUnits];
  std::uint8_t io[kIoBufferSize];
};

}  // namespace faultcap

#pragma once
// Writes a standard Minidump of the crashed process to an open file: header, thread list
// with register contexts and stack memory, module list with build-id CodeView records,
// memory list, exception, system information and the process status text. No environment.
// Signal-safe: it works on CrashScratch and the file only.

#include "faultcap/MinidumpFormat.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace faultcap {

struct CrashScratch;
class MemoryReader;

class MinidumpWriter {
 public:
  // `own` reads the crashing thread's stack (this process, or the dumping child's copy of
  // it); `target` reads the other threads' stacks in the crashed process. scratch.crash and
  // the tables filled by ProcessMaps describe the crash.
  MinidumpWriter(int fd, CrashScratch& scratch, const MemoryReader& own, const MemoryReader& target);

  // Writes the dump; the threads listed in scratch.stopped join the crashing thread. True
  // only when every write succeeded: a false leaves a file that is no dump (cut short by a
  // full disk, or with no header), for the caller to remove.
  bool write();

 private:
  std::uint32_t append(const void* data, std::size_t size);
  LocationDescriptor appendMemory(const MemoryReader& memory, std::uint64_t address, std::size_t length);
  std::uint32_t appendString(const char* text, std::size_t length);
  MemoryDescriptor appendStack(const MemoryReader& memory, std::uint64_t stackPointer);
  LocationDescriptor addThread(pid_t tid, const ContextAmd64& context, const MemoryReader& memory);
  LocationDescriptor writeThreadList();
  LocationDescriptor writeModuleList();
  LocationDescriptor writeMemoryList();
  LocationDescriptor writeException(const LocationDescriptor& crashContext);
  LocationDescriptor writeSystemInfo();
  LocationDescriptor writeProcStatus();
  void writeHeader(const DirectoryEntry* directory, std::uint32_t count);
  // Writes `size` bytes of `data` at the end; a failure marks the whole dump failed.
  bool appendBytes(const void* data, std::size_t size);

  int m_fd;
  CrashScratch& m_scratch;
  const MemoryReader& m_own;
  const MemoryReader& m_target;
  std::uint32_t m_offset = 0;
  bool m_failed = false;
};

}  // namespace faultcap

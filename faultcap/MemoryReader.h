#pragma once
// Reads memory of a process without ever faulting: a bad address gives a short read.
// Safe in a signal handler and in a forked child.

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace faultcap {

struct CrashScratch;

class MemoryReader {
 public:
  // `pid` is the process to read; the own process when it is getpid(). Own reads fall back
  // to copying within the readable regions in `scratch` where the kernel refuses
  // process_vm_readv (some container profiles do).
  MemoryReader(pid_t pid, const CrashScratch& scratch);

  // Reads up to `length` bytes at `address`; returns how many were read from the start.
  std::size_t read(std::uint64_t address, void* out, std::size_t length) const;

 private:
  std::size_t copyWithinReadableRegions(std::uint64_t address, void* out, std::size_t length) const;

  pid_t m_pid;
  bool m_self;
  const CrashScratch& m_scratch;
};

}  // namespace faultcap

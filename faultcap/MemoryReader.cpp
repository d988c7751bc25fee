/*
 * Copies memory out of a process by asking the kernel, which reports a bad address as an error
 * instead of raising a signal. Where the call is refused for the own process, a direct copy
 * bounded by the recorded regions takes its place, so those must be filled in first.
 */
#include "faultcap/MemoryReader.h"

#include "faultcap/CrashScratch.h"

#include <cerrno>
#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

namespace faultcap {

MemoryReader::MemoryReader(pid_t pid, const CrashScratch& scratch)
    : m_pid(pid), m_self(pid == ::getpid()), m_scratch(scratch) {}

std::size_t MemoryReader::read(std::uint64_t address, void* out, std::size_t length) const {
  if (length == 0) return 0;
  iovec local{out, length};
  iovec remote{reinterpret_cast<void*>(address), length};
  const ssize_t got = ::process_vm_readv(m_pid, &local, 1, &remote, 1, 0);
  if (got >= 0) return static_cast<std::size_t>(got);
  // The fallback dereferences the address in this process, so it cannot serve another pid.
  if (m_self && (errno == ENOSYS || errno == EPERM)) return copyWithinReadableRegions(address, out, length);
  return 0;
}

std::size_t MemoryReader::copyWithinReadableRegions(std::uint64_t address, void* out, std::size_t length) const {
  for (std::size_t i = 0; i < m_scratch.regionCount; ++i) {
    const Region& region = m_scratch.regions[i];
    if (!region.readable || address < region.start || address >= region.end) continue;
    // The copy ends with its region: 0x400 bytes asked at 0x2f00 in a region ending at 0x3000 give
    // 0x100.
    const std::size_t available = static_cast<std::size_t>(region.end - address);
    const std::size_t count = length < available ? length : available;
    std::memcpy(out, reinterpret_cast<const void*>(address), count);
    return count;
  }
  return 0;
}

}  // namespace faultcap

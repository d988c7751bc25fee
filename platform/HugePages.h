#pragma once
// Large buffers filled once, as a whole tree is read, are touched page by page; where a page
// fault is dear (a virtual machine), the faults of 4 KiB pages take a good share of the read.
// Huge pages cut their number by 512.

#include <cstddef>

namespace platform {

// Asks the system to back the whole 2 MiB blocks inside the buffer with huge pages when they
// are first touched. A hint only: nothing changes where the system declines. Call it right
// after the buffer is reserved, before it is written.
void adviseHugePages(const void* data, std::size_t bytes);

// The reserved room of a vector or string (its capacity, not only its size).
template <class Buffer>
void adviseHugePagesFor(const Buffer& buffer) {
  adviseHugePages(buffer.data(), buffer.capacity() * sizeof(*buffer.data()));
}

}  // namespace platform

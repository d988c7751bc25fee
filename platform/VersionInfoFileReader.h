#pragma once
// Bounded reads from an open file for the version-information locators: every read
// names its offset and length, and one that reaches past the end fails instead of
// returning short data. Internal to the version-information reader.

#include "platform/VersionInfoBlock.h"  // littleEndianU16, littleEndianU32, littleEndianU64

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class VersionInfoFileReader {
 public:
  VersionInfoFileReader(int descriptor, std::uint64_t size) : m_descriptor(descriptor), m_size(size) {}

  std::uint64_t size() const { return m_size; }

  // Exactly `count` bytes at `offset`, or nullopt when they are not all in the file.
  std::optional<std::string> read(std::uint64_t offset, std::uint64_t count) const;
  std::optional<std::uint16_t> readU16(std::uint64_t offset) const;
  std::optional<std::uint32_t> readU32(std::uint64_t offset) const;
  std::optional<std::uint64_t> readU64(std::uint64_t offset) const;

 private:
  int m_descriptor;
  std::uint64_t m_size;
};

// The largest block we ever read: a version block's length is a 16-bit count.
inline constexpr std::uint64_t kMaximumVersionBlockSize = 0xFFFF;

// The version block of a PE file's RT_VERSION resource, or of our ELF version note.
std::optional<std::string> findPeVersionBlock(const VersionInfoFileReader& file);
std::optional<std::string> findElfVersionBlock(const VersionInfoFileReader& file);

}  // namespace platform

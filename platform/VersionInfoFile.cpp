/*
 * Opens a file, tells PE from ELF by its first bytes and hands a bounds-checked reader to the
 * matching finder. The bytes found are moved into a VersionInfoBlock, which parses them only when
 * queried, so a result here does not mean the block is well formed.
 */
#include "platform/VersionInfoFile.h"

#include "platform/FileDescriptor.h"
#include "platform/VersionInfoFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> VersionInfoFileReader::read(std::uint64_t offset, std::uint64_t count) const {
  // Comparing count with what is left, instead of adding it to offset, keeps huge values from
  // wrapping past the test.
  if (offset > m_size || count > m_size - offset) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(count), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pread may give fewer bytes than asked for, so the loop goes on from where the last call
    // stopped.
    const ssize_t got =
        ::pread(m_descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;  // an error, or the file shrank under us
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::optional<std::uint16_t> VersionInfoFileReader::readU16(std::uint64_t offset) const {
  const auto bytes = read(offset, 2);
  if (!bytes) return std::nullopt;
  return littleEndianU16(*bytes, 0);
}

std::optional<std::uint32_t> VersionInfoFileReader::readU32(std::uint64_t offset) const {
  const auto bytes = read(offset, 4);
  if (!bytes) return std::nullopt;
  return littleEndianU32(*bytes, 0);
}

std::optional<std::uint64_t> VersionInfoFileReader::readU64(std::uint64_t offset) const {
  const auto bytes = read(offset, 8);
  if (!bytes) return std::nullopt;
  return littleEndianU64(*bytes, 0);
}

std::optional<VersionInfoBlock> readVersionInfoBlock(const std::filesystem::path& file) {
  // Non-blocking, so that a FIFO put in the file's place cannot hang the open.
  const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  // Type and size come from the open descriptor, so they describe the file being read even if the
  // path is replaced meanwhile.
  if (descriptor.get() < 0 || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const VersionInfoFileReader reader(descriptor.get(), static_cast<std::uint64_t>(status.st_size));
  const auto magic = reader.read(0, 4);
  if (!magic) return std::nullopt;
  std::optional<std::string> block;
  // The ELF literal is split because an E right after \x7F would be read as one more hex digit.
  if (magic->compare(0, 2, "MZ") == 0)
    block = findPeVersionBlock(reader);
  else if (*magic == std::string("\x7F"
                                 "ELF",
                                 4))
    block = findElfVersionBlock(reader);
  if (!block) return std::nullopt;
  return VersionInfoBlock(std::move(*block));
}

}  // namespace platform

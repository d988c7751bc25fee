// Locating the RT_VERSION resource of a PE file: DOS header, NT headers, the resource
// data directory, then the three fixed levels of the resource tree (type 16, name 1,
// the first language) down to one data entry, whose RVA is mapped through the
// section table. Only these headers and the block itself are read.

#include "platform/VersionInfoFileReader.h"

#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kVersionResourceName = 1;
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint64_t kResourceDirectorySize = 16;
constexpr std::uint64_t kResourceEntrySize = 8;

struct Section {
  std::uint32_t virtualAddress = 0;
  std::uint32_t rawSize = 0;
  std::uint32_t rawOffset = 0;
};

// A stretch of the file: reads are refused outside [base, base + size).
struct FileWindow {
  const VersionInfoFileReader* file = nullptr;
  std::uint64_t base = 0;
  std::uint64_t size = 0;

  std::optional<std::string> read(std::uint64_t offset, std::uint64_t count) const {
    if (offset > size || count > size - offset) return std::nullopt;
    return file->read(base + offset, count);
  }
};

struct NtHeaders {
  std::vector<Section> sections;
  std::uint32_t resourceRva = 0;
};

std::optional<std::vector<Section>> readSections(const VersionInfoFileReader& file, std::uint64_t at,
                                                 std::uint16_t count) {
  const auto table = file.read(at, count * kSectionHeaderSize);
  if (!table) return std::nullopt;
  std::vector<Section> sections;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = i * kSectionHeaderSize;
    sections.push_back({littleEndianU32(*table, entry + 12), littleEndianU32(*table, entry + 16),
                        littleEndianU32(*table, entry + 20)});
  }
  return sections;
}

std::optional<NtHeaders> readNtHeaders(const VersionInfoFileReader& file) {
  const auto ntOffset = file.readU32(0x3C);
  if (!ntOffset || file.readU32(*ntOffset) != kPeSignature) return std::nullopt;
  const std::uint64_t coff = std::uint64_t{*ntOffset} + 4;
  const auto coffHeader = file.read(coff, 20);
  if (!coffHeader) return std::nullopt;
  const std::uint16_t sectionCount = littleEndianU16(*coffHeader, 2);
  const std::uint16_t optionalSize = littleEndianU16(*coffHeader, 16);
  const std::uint64_t optional = coff + 20;
  const auto optionalHeader = file.read(optional, optionalSize);
  if (!optionalHeader || optionalSize < 2) return std::nullopt;
  const std::uint16_t magic = littleEndianU16(*optionalHeader, 0);
  std::size_t countAt = 0;
  if (magic == kPe32Magic)
    countAt = 92;
  else if (magic == kPe32PlusMagic)
    countAt = 108;
  else
    return std::nullopt;
  const std::size_t directoryAt = countAt + 4 + kResourceDirectoryIndex * 8;
  if (optionalSize < directoryAt + 8 || littleEndianU32(*optionalHeader, countAt) <= kResourceDirectoryIndex)
    return std::nullopt;
  NtHeaders headers;
  headers.resourceRva = littleEndianU32(*optionalHeader, directoryAt);
  auto sections = readSections(file, optional + optionalSize, sectionCount);
  if (!sections || headers.resourceRva == 0) return std::nullopt;
  headers.sections = std::move(*sections);
  return headers;
}

// The file bytes from an RVA to the end of its section's raw data.
std::optional<FileWindow> mapRva(const VersionInfoFileReader& file, const std::vector<Section>& sections,
                                 std::uint32_t rva) {
  for (const auto& section : sections) {
    if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize) {
      const std::uint32_t into = rva - section.virtualAddress;
      return FileWindow{&file, std::uint64_t{section.rawOffset} + into, std::uint64_t{section.rawSize} - into};
    }
  }
  return std::nullopt;
}

// The OffsetToData of the directory's entry with the given id, or of its first entry.
std::optional<std::uint32_t> findDirectoryEntry(const FileWindow& resources, std::uint32_t directory,
                                                std::optional<std::uint32_t> id) {
  const auto header = resources.read(directory, kResourceDirectorySize);
  if (!header) return std::nullopt;
  const std::uint64_t count = std::uint64_t{littleEndianU16(*header, 12)} + littleEndianU16(*header, 14);
  const auto entries = resources.read(std::uint64_t{directory} + kResourceDirectorySize, count * kResourceEntrySize);
  if (!entries || count == 0) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t name = littleEndianU32(*entries, i * kResourceEntrySize);
    if (!id || name == *id)  // a named entry has the high bit set and never equals an id
      return littleEndianU32(*entries, i * kResourceEntrySize + 4);
  }
  return std::nullopt;
}

// Follows one level down: the entry must lead to a sub-directory.
std::optional<std::uint32_t> subDirectory(const FileWindow& resources, std::uint32_t directory, std::uint32_t id) {
  const auto entry = findDirectoryEntry(resources, directory, id);
  if (!entry || !(*entry & kHighBit)) return std::nullopt;
  return *entry & ~kHighBit;
}

}  // namespace

std::optional<std::string> findPeVersionBlock(const VersionInfoFileReader& file) {
  const auto headers = readNtHeaders(file);
  if (!headers) return std::nullopt;
  const auto resources = mapRva(file, headers->sections, headers->resourceRva);
  if (!resources) return std::nullopt;
  const auto byType = subDirectory(*resources, 0, kVersionResourceType);
  const auto byName = byType ? subDirectory(*resources, *byType, kVersionResourceName) : std::nullopt;
  const auto language = byName ? findDirectoryEntry(*resources, *byName, std::nullopt) : std::nullopt;
  if (!language || (*language & kHighBit)) return std::nullopt;  // the third level must be data
  const auto dataEntry = resources->read(*language, 16);
  if (!dataEntry) return std::nullopt;
  const auto data = mapRva(file, headers->sections, littleEndianU32(*dataEntry, 0));
  const std::uint64_t size = std::min<std::uint64_t>(littleEndianU32(*dataEntry, 4), kMaximumVersionBlockSize);
  if (!data) return std::nullopt;
  return data->read(0, size);
}

}  // namespace platform

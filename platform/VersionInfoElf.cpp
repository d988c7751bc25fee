// Locating our version note in an ELF file: the section headers are walked for note
// sections, and the note owned by "Quirevault" with our type carries the version
// block. Little-endian ELF32 and ELF64 are read; anything else has no note.

#include "platform/VersionInfoFile.h"
#include "platform/VersionInfoFileReader.h"

#include <cstring>

namespace platform {
namespace {

constexpr std::uint32_t kNoteSectionType = 7;  // SHT_NOTE
// Caps one section at 1 MiB; findElfVersionBlock skips larger ones and goes on.
constexpr std::uint64_t kMaximumNoteSectionSize = 1 << 20;
constexpr std::uint64_t kMaximumSectionCount = 1 << 16;
// All note sections together: headers may point many times at one large stretch.
constexpr std::uint64_t kNoteReadBudget = 8 << 20;

// What it takes to find a section header: entry i starts at sectionTable + i * entrySize in the
// file.
struct ElfLayout {
  bool is64 = false;
  std::uint64_t sectionTable = 0;
  std::uint64_t entrySize = 0;
  std::uint64_t sectionCount = 0;
};

struct NoteSection {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t alignment = 4;
};

// Takes the class and byte order from the identification bytes, then the section table's place and
// shape from the offsets of that class. The magic is not tested here, as readVersionInfoBlock has
// matched it before. A file under 64 bytes gives nothing, even as ELF32.
std::optional<ElfLayout> readElfLayout(const VersionInfoFileReader& file) {
  const auto ident = file.read(0, 64);
  if (!ident || (*ident)[5] != 1) return std::nullopt;  // little-endian only
  ElfLayout layout;
  layout.is64 = (*ident)[4] == 2;
  if (!layout.is64 && (*ident)[4] != 1) return std::nullopt;
  layout.sectionTable = layout.is64 ? littleEndianU64(*ident, 0x28) : littleEndianU32(*ident, 0x20);
  layout.entrySize = littleEndianU16(*ident, layout.is64 ? 0x3A : 0x2E);
  layout.sectionCount = littleEndianU16(*ident, layout.is64 ? 0x3C : 0x30);
  // Entries may be larger than the header that readNoteSection reads from them, but not smaller,
  // or one read would run into the next entry. A table offset of 0 means there are no section
  // headers.
  if (layout.entrySize < (layout.is64 ? 64u : 40u) || layout.sectionTable == 0) return std::nullopt;
  if (layout.sectionCount == 0) {  // extended numbering: the count is section 0's size
    std::optional<std::uint64_t> count;
    if (layout.is64)
      count = file.readU64(layout.sectionTable + 0x20);
    else if (const auto count32 = file.readU32(layout.sectionTable + 0x14))
      count = *count32;
    if (!count) return std::nullopt;
    // This count can be far larger than the 16-bit field allows, so the cap bounds the walk over
    // the headers.
    layout.sectionCount = std::min<std::uint64_t>(*count, kMaximumSectionCount);
  }
  return layout;
}

std::optional<NoteSection> readNoteSection(const VersionInfoFileReader& file, const ElfLayout& layout,
                                           std::uint64_t index) {
  const auto header = file.read(layout.sectionTable + index * layout.entrySize, layout.is64 ? 64 : 40);
  if (!header || littleEndianU32(*header, 4) != kNoteSectionType) return std::nullopt;
  NoteSection note;
  note.offset = layout.is64 ? littleEndianU64(*header, 0x18) : littleEndianU32(*header, 0x10);
  note.size = layout.is64 ? littleEndianU64(*header, 0x20) : littleEndianU32(*header, 0x14);
  const std::uint64_t alignment = layout.is64 ? littleEndianU64(*header, 0x30) : littleEndianU32(*header, 0x20);
  // Any value but 8, including 0 and 1, is taken as 4, so alignUp gets a power of two.
  note.alignment = alignment == 8 ? 8 : 4;
  return note;
}

// Works only for a power of two, whose lower bits form the mask: 23 aligned to 4 gives 24.
std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

// Walks the notes of one section for ours.
std::optional<std::string> findNote(const std::string& notes, std::uint64_t alignment) {
  const std::string owner(kVersionNoteOwner);
  std::uint64_t at = 0;
  while (notes.size() >= 12 && at <= notes.size() - 12) {
    const std::uint64_t nameSize = littleEndianU32(notes, at);
    const std::uint64_t descriptionSize = littleEndianU32(notes, at + 4);
    const std::uint32_t type = littleEndianU32(notes, at + 8);
    const std::uint64_t name = at + 12;
    // The 32-bit sizes are added in 64 bits, so the sums cannot wrap. The owner's ten letters and
    // NUL make 11 bytes: a name at 12 ends at 23, and its description starts at 24.
    const std::uint64_t description = alignUp(name + nameSize, alignment);
    // A note that overruns the section ends the walk, since the next note's place depends on these
    // sizes.
    if (description > notes.size() || descriptionSize > notes.size() - description) return std::nullopt;
    if (type == kVersionNoteType && nameSize == owner.size() + 1 &&
        notes.compare(name, nameSize, owner.c_str(), nameSize) == 0 && descriptionSize <= kMaximumVersionBlockSize)
      return notes.substr(description, descriptionSize);
    at = alignUp(description + descriptionSize, alignment);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> findElfVersionBlock(const VersionInfoFileReader& file) {
  const auto layout = readElfLayout(file);
  if (!layout) return std::nullopt;
  std::uint64_t budget = kNoteReadBudget;
  for (std::uint64_t index = 0; index < layout->sectionCount; ++index) {
    const auto section = readNoteSection(file, *layout, index);
    if (!section || section->size > kMaximumNoteSectionSize) continue;
    // Eight sections of 1 MiB use up the budget, and a ninth ends the whole search instead of
    // being skipped. The charge comes before the read, so failed reads count too.
    if (section->size > budget) return std::nullopt;
    budget -= section->size;
    const auto notes = file.read(section->offset, section->size);
    if (!notes) continue;
    if (auto block = findNote(*notes, section->alignment)) return block;
  }
  return std::nullopt;
}

}  // namespace platform

/*
 * Turns the text of a process's maps file into a table of address ranges and a table of ELF
 * modules with their build ids. A line that parses becomes a region while there is room; one that
 * maps a file from offset 0 may also start a module, and later lines with the same device and
 * inode stretch that module's end. The lines must therefore be handled in file order. Module
 * headers and notes are fetched through the MemoryReader, so a failed read costs one module or its
 * build id, not the whole load.
 */
#include "faultcap/ProcessMaps.h"

#include "faultcap/CrashScratch.h"
#include "faultcap/LineReader.h"
#include "faultcap/MemoryReader.h"
#include "faultcap/SignalSafe.h"

#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace faultcap {

namespace {

// path points into the text that was parsed and is not a copy, so a MapsLine is good only as long
// as that text stays unchanged.
struct MapsLine {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool readable = false;
  std::uint64_t offset = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  const char* path = nullptr;
  std::size_t pathLength = 0;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Stops at the first character that is no digit in `base` and leaves `at` there for expect() to
// check: "7f10-" in base 16 gives 0x7f10 with `at` on the dash. No digits at all gives 0, not an
// error.
std::uint64_t parseNumber(const char*& at, int base) {
  std::uint64_t value = 0;
  for (int digit; (digit = hexDigit(*at)) >= 0 && digit < base; ++at) value = value * base + digit;
  return value;
}

bool expect(const char*& at, char c) {
  if (*at != c) return false;
  ++at;
  return true;
}

// "start-end perms offset major:minor inode   path"
bool parseLine(const char* at, MapsLine& line) {
  line.start = parseNumber(at, 16);
  if (!expect(at, '-')) return false;
  line.end = parseNumber(at, 16);
  if (!expect(at, ' ')) return false;
  line.readable = at[0] == 'r';
  // Steps over the four permission characters one by one, so that a line cut short here is refused
  // before `at` can pass its terminator.
  for (int i = 0; i < 4; ++i)
    if (*at++ == '\0') return false;
  if (!expect(at, ' ')) return false;
  line.offset = parseNumber(at, 16);
  if (!expect(at, ' ')) return false;
  const std::uint64_t major = parseNumber(at, 16);
  if (!expect(at, ':')) return false;
  // Major and minor share one number so that extendModule can compare devices at once: "08:01"
  // becomes 0x800000001.
  line.device = (major << 32) | parseNumber(at, 16);
  if (!expect(at, ' ')) return false;
  line.inode = parseNumber(at, 10);
  while (*at == ' ') ++at;
  line.path = at;
  line.pathLength = textLength(at);
  return line.end > line.start;
}

// The GNU build id from one note segment's bytes.
bool findBuildIdNote(const std::uint8_t* notes, std::size_t size, ModuleInfo& module) {
  std::size_t at = 0;
  while (at + sizeof(Elf64_Nhdr) <= size) {
    Elf64_Nhdr header;
    std::memcpy(&header, notes + at, sizeof header);
    at += sizeof header;
    // Name and descriptor are each padded to a multiple of 4 in the segment, so a 5-byte name
    // takes 8 bytes.
    const std::size_t nameSpace = (header.n_namesz + 3u) & ~std::size_t{3};
    const std::size_t descSpace = (header.n_descsz + 3u) & ~std::size_t{3};
    // The name is checked first; only then can size - at - nameSpace not wrap below zero.
    if (nameSpace > size - at || descSpace > size - at - nameSpace) return false;
    // The four bytes compared include the terminating zero, which n_namesz counts as well.
    const bool gnu = header.n_namesz == 4 && std::memcmp(notes + at, "GNU", 4) == 0;
    if (gnu && header.n_type == NT_GNU_BUILD_ID && header.n_descsz > 0 && header.n_descsz <= sizeof module.buildId) {
      std::memcpy(module.buildId, notes + at + nameSpace, header.n_descsz);
      module.buildIdLength = header.n_descsz;
      return true;
    }
    at += nameSpace + descSpace;
  }
  return false;
}

// Checks the ELF header at the module's base and reads its build id from a PT_NOTE.
bool readElfModule(const MemoryReader& memory, ModuleInfo& module, std::uint8_t* buffer, std::size_t capacity) {
  Elf64_Ehdr header;
  if (memory.read(module.base, &header, sizeof header) != sizeof header) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return false;
  // From here on the module counts as valid: anything that goes wrong with the program headers
  // returns true and merely leaves it without a build id.
  if (header.e_phentsize != sizeof(Elf64_Phdr)) return true;
  std::uint64_t bias = module.base;
  bool biasKnown = false;
  for (unsigned i = 0; i < header.e_phnum && i < 256; ++i) {
    Elf64_Phdr program;
    if (memory.read(module.base + header.e_phoff + i * sizeof program, &program, sizeof program) != sizeof program)
      return true;
    if (program.p_type == PT_LOAD && !biasKnown) {
      // The first loaded segment holds the ELF header at the module's base.
      bias = module.base - ((program.p_vaddr - program.p_offset) & ~std::uint64_t{0xfff});
      // Note addresses are relative to the bias, so notes listed before the first PT_LOAD are
      // passed over. With base 0x400000 and a first segment at p_vaddr 0x400000, offset 0, the
      // bias is 0; with p_vaddr 0 it is the base itself.
      biasKnown = true;
    }
    if (program.p_type != PT_NOTE || !biasKnown) continue;
    // A segment larger than the buffer is searched only as far as it fits, and findBuildIdNote
    // gets the count really read.
    const std::size_t size = program.p_filesz < capacity ? program.p_filesz : capacity;
    const std::size_t got = memory.read(bias + program.p_vaddr, buffer, size);
    if (findBuildIdNote(buffer, got, module)) return true;
  }
  return true;
}

void addRegion(CrashScratch& scratch, const MapsLine& line) {
  if (scratch.regionCount == CrashScratch::kMaxRegions) return;
  scratch.regions[scratch.regionCount++] = Region{line.start, line.end, line.readable};
}

// Fills the next free slot in place but counts it only at the end, so a file that turns out not to
// be ELF leaves no entry and takes no space in the name pool.
void addModule(CrashScratch& scratch, const MemoryReader& memory, const MapsLine& line) {
  if (scratch.moduleCount == CrashScratch::kMaxModules) return;
  // The 1 is for the terminating zero, which is copied into the pool with the name.
  if (line.pathLength + 1 > CrashScratch::kNamePoolSize - scratch.namePoolUsed) return;
  ModuleInfo& module = scratch.modules[scratch.moduleCount];
  module = ModuleInfo{};
  module.base = line.start;
  module.end = line.end;
  module.device = line.device;
  module.inode = line.inode;
  std::uint8_t notes[4096];
  if (!readElfModule(memory, module, notes, sizeof notes)) return;
  module.nameOffset = static_cast<std::uint32_t>(scratch.namePoolUsed);
  module.nameLength = static_cast<std::uint32_t>(line.pathLength);
  std::memcpy(scratch.namePool + scratch.namePoolUsed, line.path, line.pathLength + 1);
  scratch.namePoolUsed += line.pathLength + 1;
  ++scratch.moduleCount;
}

// A later mapping of the same file widens the module that starts with its header.
void extendModule(CrashScratch& scratch, const MapsLine& line) {
  // Searches from the newest module back, so that when one file is mapped twice from its start, a
  // later segment widens the mapping it follows and not the earlier one.
  for (std::size_t i = scratch.moduleCount; i > 0; --i) {
    ModuleInfo& module = scratch.modules[i - 1];
    if (module.inode != line.inode || module.device != line.device) continue;
    if (line.end > module.end) module.end = line.end;
    return;
  }
}

}  // namespace

void ProcessMaps::load(pid_t pid, const MemoryReader& memory, CrashScratch& scratch) {
  // The tables are emptied before the file is opened, so a failed open leaves no entries from an
  // earlier load.
  scratch.regionCount = 0;
  scratch.moduleCount = 0;
  scratch.namePoolUsed = 0;
  char path[64] = "/proc/";
  std::memcpy(appendDecimal(path + 6, static_cast<std::uint64_t>(pid)), "/maps", 6);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  LineReader reader(fd, reinterpret_cast<char*>(scratch.io), sizeof scratch.io);
  char* text = nullptr;
  std::size_t length = 0;
  while (reader.next(text, length)) {
    MapsLine line;
    if (!parseLine(text, line)) continue;
    addRegion(scratch, line);
    // Anonymous memory and entries such as [stack] stay in the region table but cannot be modules.
    if (line.inode == 0 || line.path[0] != '/') continue;
    if (line.offset == 0)
      addModule(scratch, memory, line);
    else
      extendModule(scratch, line);
  }
  ::close(fd);
}

}  // namespace faultcap

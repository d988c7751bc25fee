/*
 * Writes the dump front to back through one running offset, then returns to the start to fill in
 * the header and directory. write() first stores the stacks and registers of the threads, whose
 * locations collect in the scratch memory, and then the streams that refer to them. A failed write
 * sets m_failed, which stops further appends and makes write() return false, so the helpers need
 * not check each step. The io and name buffers in the scratch memory are shared, so each use has
 * to be appended before the next one begins.
 */
#include "faultcap/MinidumpWriter.h"

#include "faultcap/CrashScratch.h"
#include "faultcap/MemoryReader.h"
#include "faultcap/SignalSafe.h"
#include "faultcap/ThreadSuspender.h"

#include <cerrno>
#include <cpuid.h>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace faultcap {

namespace {

// Room for the directory is reserved from this count before a stream is written, so it has to
// match the entries write() fills.
constexpr std::uint32_t kStreamCount = 6;
// Enough of each stack for a reader to unwind the frames near the fault.
constexpr std::size_t kMaxStackBytes = 256 * 1024;
// Below the stack pointer, leaf functions keep data in a red zone the ABI reserves.
constexpr std::uint64_t kRedZoneBytes = 128;
// How far below a stack's mapping an overflowing stack pointer may lie.
constexpr std::uint64_t kOverflowSlackBytes = 64 * 1024;

const Region* findRegion(const CrashScratch& scratch, std::uint64_t address) {
  for (std::size_t i = 0; i < scratch.regionCount; ++i) {
    const Region& region = scratch.regions[i];
    if (region.readable && address >= region.start && address < region.end) return &region;
  }
  return nullptr;
}

// The readable region just above an address that lies in no mapping (an overflowed stack).
const Region* findRegionAbove(const CrashScratch& scratch, std::uint64_t address) {
  const Region* best = nullptr;
  for (std::size_t i = 0; i < scratch.regionCount; ++i) {
    const Region& region = scratch.regions[i];
    // The order of the tests matters: the subtraction is unsigned and would wrap for a region
    // below the address. For an address of 0x7000, a region at 0x8000 is 0x1000 away and
    // qualifies.
    if (!region.readable || region.start <= address || region.start - address > kOverflowSlackBytes) continue;
    if (best == nullptr || region.start < best->start) best = &region;
  }
  return best;
}

// Moves the caller's pointer past the number and one dot, so repeated calls give the parts in
// turn: "1.2.3-x" yields 1, 2 and 3. Where no digit stands, the result is 0 and the pointer stays
// before that character unless it is a dot.
std::uint32_t parseVersionPart(const char*& at) {
  std::uint32_t value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) value = value * 10 + static_cast<std::uint32_t>(*at - '0');
  if (*at == '.') ++at;
  return value;
}

// Counts the processors the calling thread may run on, which can be fewer than the machine has.
// The field is one byte, so larger counts become 255; 0 means the count could not be had.
std::uint8_t processorCount() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  const int count = CPU_COUNT(&set);
  return static_cast<std::uint8_t>(count > 255 ? 255 : count);
}

void fillCpuInformation(SystemInfo& info) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return;
  // CPUID leaf 0 returns the vendor text in the order ebx, edx, ecx.
  info.vendorId[0] = ebx;
  info.vendorId[1] = edx;
  info.vendorId[2] = ecx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return;
  info.versionInformation = eax;
  info.featureInformation = edx;
  const unsigned family = (eax >> 8) & 0xf;
  const unsigned model = (eax >> 4) & 0xf;
  // The extended family counts only when the base family is 0xf: with an extended part of 0xa the
  // level becomes 0x19.
  info.processorLevel = static_cast<std::uint16_t>(family == 0xf ? family + ((eax >> 20) & 0xff) : family);
  info.processorRevision = static_cast<std::uint16_t>((model << 8) | (eax & 0xf));
}

}  // namespace

MinidumpWriter::MinidumpWriter(int fd, CrashScratch& scratch, const MemoryReader& own, const MemoryReader& target)
    : m_fd(fd), m_scratch(scratch), m_own(own), m_target(target) {}

// The offset moves only after a whole write, so it keeps matching the file for as long as the dump
// is still good.
bool MinidumpWriter::appendBytes(const void* data, std::size_t size) {
  if (m_failed || !writeAll(m_fd, data, size)) {
    m_failed = true;
    return false;
  }
  m_offset += static_cast<std::uint32_t>(size);
  return true;
}

// Returns where the data begins, even when the write failed; such an offset never reaches a
// finished dump, because write() then leaves the header out.
std::uint32_t MinidumpWriter::append(const void* data, std::size_t size) {
  const std::uint32_t rva = m_offset;
  appendBytes(data, size);
  return rva;
}

// Copies in pieces of the io buffer's size, so a full 256 KiB stack takes four rounds. The first
// short read ends the range, and dataSize tells how much really lies in the file, possibly
// nothing.
LocationDescriptor MinidumpWriter::appendMemory(const MemoryReader& memory, std::uint64_t address, std::size_t length) {
  LocationDescriptor location{0, m_offset};
  while (length > 0) {
    const std::size_t chunk = length < sizeof m_scratch.io ? length : sizeof m_scratch.io;
    // Memory that cannot be read only shortens the range; a failed write fails the dump.
    const std::size_t got = memory.read(address, m_scratch.io, chunk);
    if (got == 0 || !appendBytes(m_scratch.io, got)) break;
    location.dataSize += static_cast<std::uint32_t>(got);
    if (got < chunk) break;
    address += got;
    length -= got;
  }
  return location;
}

std::uint32_t MinidumpWriter::appendString(const char* text, std::size_t length) {
  // The limit keeps one unit back for the terminator, so an overlong name is cut.
  const std::size_t units = utf8ToUtf16(text, length, m_scratch.nameUnits, CrashScratch::kMaxNameUnits - 1);
  m_scratch.nameUnits[units] = 0;
  // The length is in bytes and leaves the terminator out: "lib" is stored as 6, followed by 8
  // bytes.
  const auto bytes = static_cast<std::uint32_t>(units * sizeof(char16_t));
  const std::uint32_t rva = append(&bytes, sizeof bytes);
  append(m_scratch.nameUnits, (units + 1) * sizeof(char16_t));
  return rva;
}

MemoryDescriptor MinidumpWriter::appendStack(const MemoryReader& memory, std::uint64_t stackPointer) {
  std::uint64_t start = stackPointer >= kRedZoneBytes ? stackPointer - kRedZoneBytes : 0;
  std::uint64_t end = start + kMaxStackBytes;
  // The red zone's start is tried first, then the stack pointer itself, for a stack whose mapping
  // begins between the two, and last the region above an overflowed pointer. With none found, the
  // range stays as computed and the reader decides how much of it exists.
  const Region* region = findRegion(m_scratch, start);
  if (region == nullptr) region = findRegion(m_scratch, stackPointer);
  if (region == nullptr) region = findRegionAbove(m_scratch, stackPointer);
  if (region != nullptr) {
    // A pointer at 0x8000 in a region that starts there gives a start of 0x7f80, which is raised
    // back to 0x8000.
    if (start < region->start) start = region->start;
    end = region->end < start + kMaxStackBytes ? region->end : start + kMaxStackBytes;
  }
  return MemoryDescriptor{start, appendMemory(memory, start, static_cast<std::size_t>(end - start))};
}

// Appends the stack and registers at once but only notes the Thread record, because the records
// must later lie side by side in the list. Beyond kMaxThreads a thread gets no record; the
// crashing thread is added first and so has one.
LocationDescriptor MinidumpWriter::addThread(pid_t tid, const ContextAmd64& context, const MemoryReader& memory) {
  const MemoryDescriptor stack = appendStack(memory, context.rsp);
  const LocationDescriptor contextLocation{sizeof context, append(&context, sizeof context)};
  if (m_scratch.threadCount < CrashScratch::kMaxThreads) {
    Thread& thread = m_scratch.threadRecords[m_scratch.threadCount++];
    std::memset(&thread, 0, sizeof thread);
    thread.threadId = static_cast<std::uint32_t>(tid);
    thread.stack = stack;
    thread.threadContext = contextLocation;
  }
  return contextLocation;
}

LocationDescriptor MinidumpWriter::writeThreadList() {
  const auto count = static_cast<std::uint32_t>(m_scratch.threadCount);
  const std::uint32_t rva = append(&count, sizeof count);
  append(m_scratch.threadRecords, count * sizeof(Thread));
  // The size covers the count and the records: three threads take 4 + 3 * 48 = 148 bytes.
  return LocationDescriptor{m_offset - rva, rva};
}

// Needs two passes: the names and build ids vary in length and go out first, so that the
// fixed-size Module entries can follow the count without a gap and already know their offsets.
LocationDescriptor MinidumpWriter::writeModuleList() {
  for (std::size_t i = 0; i < m_scratch.moduleCount; ++i) {
    ModuleInfo& module = m_scratch.modules[i];
    module.nameRva = appendString(m_scratch.namePool + module.nameOffset, module.nameLength);
    module.codeView = LocationDescriptor{};
    // Without a build id the record location stays zero, for size as well as offset.
    if (module.buildIdLength == 0) continue;
    const std::uint32_t cvRva = append(&kCodeViewElfSignature, sizeof kCodeViewElfSignature);
    append(module.buildId, module.buildIdLength);
    module.codeView = LocationDescriptor{m_offset - cvRva, cvRva};
  }
  const auto count = static_cast<std::uint32_t>(m_scratch.moduleCount);
  const std::uint32_t rva = append(&count, sizeof count);
  for (std::size_t i = 0; i < m_scratch.moduleCount; ++i) {
    const ModuleInfo& info = m_scratch.modules[i];
    Module module;
    std::memset(&module, 0, sizeof module);
    module.baseOfImage = info.base;
    const std::uint64_t size = info.end - info.base;
    // The field has 32 bits, so a module spanning 4 GiB or more is given the largest value instead
    // of a wrapped one.
    module.sizeOfImage = static_cast<std::uint32_t>(size > 0xffffffffu ? 0xffffffffu : size);
    module.moduleNameRva = info.nameRva;
    module.cvRecord = info.codeView;
    append(&module, sizeof module);
  }
  return LocationDescriptor{m_offset - rva, rva};
}

// Lists the stacks again by the descriptors already stored with the threads; both streams point at
// the same bytes, so no memory is written twice.
LocationDescriptor MinidumpWriter::writeMemoryList() {
  const auto count = static_cast<std::uint32_t>(m_scratch.threadCount);
  const std::uint32_t rva = append(&count, sizeof count);
  for (std::size_t i = 0; i < m_scratch.threadCount; ++i)
    append(&m_scratch.threadRecords[i].stack, sizeof(MemoryDescriptor));
  return LocationDescriptor{m_offset - rva, rva};
}

LocationDescriptor MinidumpWriter::writeException(const LocationDescriptor& crashContext) {
  ExceptionStream stream;
  std::memset(&stream, 0, sizeof stream);
  stream.threadId = static_cast<std::uint32_t>(m_scratch.crash.tid);
  stream.exceptionRecord.exceptionCode = static_cast<std::uint32_t>(m_scratch.crash.signal);
  stream.exceptionRecord.exceptionFlags = static_cast<std::uint32_t>(m_scratch.crash.code);
  stream.exceptionRecord.exceptionAddress = m_scratch.crash.address;
  // Shares the context stored with the crashing thread instead of adding a copy.
  stream.threadContext = crashContext;
  return LocationDescriptor{sizeof stream, append(&stream, sizeof stream)};
}

LocationDescriptor MinidumpWriter::writeSystemInfo() {
  SystemInfo info;
  std::memset(&info, 0, sizeof info);
  info.processorArchitecture = kCpuArchitectureAmd64;
  info.platformId = kPlatformLinux;
  info.numberOfProcessors = processorCount();
  fillCpuInformation(info);
  utsname names;
  if (::uname(&names) == 0) {
    const char* release = names.release;
    info.majorVersion = parseVersionPart(release);
    info.minorVersion = parseVersionPart(release);
    info.buildNumber = parseVersionPart(release);
    // Each array size already counts a terminator, and the 2 is for the spaces; the text itself is
    // passed on by length, without a terminator.
    char text[sizeof names.release + sizeof names.version + sizeof names.machine + 2];
    char* at = text;
    const char* const parts[] = {names.release, " ", names.version, " ", names.machine};
    for (const char* part : parts) {
      const std::size_t length = textLength(part);
      std::memcpy(at, part, length);
      at += length;
    }
    // The string has to go out before the structure, which carries its offset and is not changed
    // once appended.
    info.csdVersionRva = appendString(text, static_cast<std::size_t>(at - text));
  } else {
    info.csdVersionRva = appendString("", 0);
  }
  return LocationDescriptor{sizeof info, append(&info, sizeof info)};
}

LocationDescriptor MinidumpWriter::writeProcStatus() {
  char path[64] = "/proc/";
  // The digits start after the 6 characters of "/proc/", and the 8 bytes copied behind them
  // include the terminator. The crashed process's id is used because the dump may be written from
  // a child.
  std::memcpy(appendDecimal(path + 6, static_cast<std::uint64_t>(m_scratch.crash.pid)), "/status", 8);
  LocationDescriptor location{0, m_offset};
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  // A status that cannot be opened gives an empty stream and does not fail the dump.
  if (fd < 0) return location;
  for (;;) {
    const ssize_t got = ::read(fd, m_scratch.io, sizeof m_scratch.io);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !appendBytes(m_scratch.io, static_cast<std::size_t>(got))) break;
    location.dataSize += static_cast<std::uint32_t>(got);
  }
  ::close(fd);
  return location;
}

void MinidumpWriter::writeHeader(const DirectoryEntry* directory, std::uint32_t count) {
  Header header;
  std::memset(&header, 0, sizeof header);
  header.signature = kMinidumpSignature;
  header.version = kMinidumpVersion;
  header.numberOfStreams = count;
  header.streamDirectoryRva = sizeof header;
  header.timeDateStamp = static_cast<std::uint32_t>(::time(nullptr));
  // Writes over the space reserved at the start: the header at 0 and the directory right behind it
  // at 32.
  if (!writeAllAt(m_fd, &header, sizeof header, 0) ||
      !writeAllAt(m_fd, directory, count * sizeof(DirectoryEntry), sizeof header))
    m_failed = true;
}

bool MinidumpWriter::write() {
  DirectoryEntry directory[kStreamCount];
  std::memset(directory, 0, sizeof directory);
  // Reserves 32 + 6 * 12 = 104 bytes, so the first stack begins at offset 104.
  Header placeholder{};
  append(&placeholder, sizeof placeholder);
  append(directory, sizeof directory);

  // Records left by an earlier attempt with the same scratch memory must not enter this dump.
  m_scratch.threadCount = 0;
  // The crashing thread's registers come from the signal handler and its stack through m_own; the
  // stopped threads are read through ThreadSuspender and m_target.
  const LocationDescriptor crashContext = addThread(m_scratch.crash.tid, m_scratch.crash.context, m_own);
  for (std::size_t i = 0; i < m_scratch.stoppedCount; ++i) {
    const pid_t tid = m_scratch.stopped[i].tid;
    // A thread whose registers cannot be read is left out. One context buffer serves them all,
    // since addThread appends it before the next is read.
    if (ThreadSuspender::readContext(tid, m_scratch.otherContext)) addThread(tid, m_scratch.otherContext, m_target);
  }

  // The thread and memory lists depend on the records collected above, so they cannot be written
  // before the last addThread.
  directory[0] = DirectoryEntry{kThreadListStream, writeThreadList()};
  directory[1] = DirectoryEntry{kModuleListStream, writeModuleList()};
  directory[2] = DirectoryEntry{kMemoryListStream, writeMemoryList()};
  directory[3] = DirectoryEntry{kExceptionStream, writeException(crashContext)};
  directory[4] = DirectoryEntry{kSystemInfoStream, writeSystemInfo()};
  directory[5] = DirectoryEntry{kLinuxProcStatusStream, writeProcStatus()};
  // A header over a file cut short would point at streams that are not there.
  if (!m_failed) writeHeader(directory, kStreamCount);
  return !m_failed;
}

}  // namespace faultcap

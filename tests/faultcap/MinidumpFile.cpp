/*
 * Turns a Minidump file into plain structures that a test can compare. The reader loads the whole
 * file, walks the stream directory and passes each entry to readStream, which fills the single
 * fields or hands lists of threads, modules and memory to their own functions. Offsets count from
 * the start of the file, and they are all followed through Bytes, which throws when a value would
 * run past the end. MinidumpFile::read catches that and returns nothing, so a caller never sees a
 * half-filled dump.
 */
#include "tests/faultcap/MinidumpFile.h"

#include "tests/support/TestEnvironment.h"

#include <cstring>

namespace faultcaptest {

namespace {

constexpr std::uint32_t kThreadList = 3, kModuleList = 4, kMemoryList = 5, kException = 6, kSystemInfo = 7;
constexpr std::uint32_t kProcStatus = 0x47670004;
constexpr std::uint32_t kCodeViewElf = 0x4270454C;
// These are the record sizes in the file and serve as strides. Fields are read one at a time at
// fixed offsets, so C++ struct padding plays no part.
constexpr std::size_t kThreadSize = 48, kModuleSize = 108, kMemoryDescriptorSize = 16;
// Register offsets inside the AMD64 context.
constexpr std::size_t kContextRsp = 152, kContextRip = 248, kContextSize = 1232;

// A bounds-checked view that holds only a reference, so the string must outlive it.
class Bytes {
 public:
  explicit Bytes(const std::string& data) : m_data(data) {}
  bool has(std::uint64_t offset, std::uint64_t size) const {
    // The subtraction runs only once `offset` is known to be within the data, so it cannot wrap,
    // and a huge `size` is refused without an overflowing sum.
    return offset <= m_data.size() && size <= m_data.size() - offset;
  }
  template <typename T>
  T at(std::uint64_t offset) const {
    if (!has(offset, sizeof(T))) throw std::out_of_range("minidump offset");
    T value{};
    // memcpy is used because an offset in the file need not be aligned for T.
    std::memcpy(&value, m_data.data() + offset, sizeof value);
    return value;
  }
  std::string text(std::uint64_t offset, std::uint64_t size) const {
    if (!has(offset, size)) throw std::out_of_range("minidump range");
    return m_data.substr(offset, size);
  }
  // An MDString: its byte length, then UTF-16; ASCII is enough for the tests.
  std::string utf16String(std::uint32_t rva) const {
    const auto bytes = at<std::uint32_t>(rva);
    if (!has(rva + 4, bytes)) throw std::out_of_range("minidump string");
    std::string out;
    // The length counts bytes, so "ab" has length 4 and is read at i = 0 and 2. The cast keeps
    // only the low byte of each unit.
    for (std::uint32_t i = 0; i < bytes; i += 2) out += static_cast<char>(at<std::uint16_t>(rva + 4 + i));
    return out;
  }

 private:
  const std::string& m_data;
};

std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // As unsigned char, a byte above 0x7f shifts to an index from 0 to 15 instead of a negative one.
  for (unsigned char byte : bytes) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xf];
  }
  return out;
}

void readThreads(const Bytes& file, std::uint32_t rva, MinidumpFile& dump) {
  const auto count = file.at<std::uint32_t>(rva);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Records follow the four-byte count, so thread 2 starts at rva + 4 + 96. The product is taken
    // in 64 bits, so a large count cannot wrap it back into the file.
    const std::uint64_t at = rva + 4 + std::uint64_t{i} * kThreadSize;
    MinidumpFile::Thread thread;
    thread.id = file.at<std::uint32_t>(at);
    thread.stackStart = file.at<std::uint64_t>(at + 24);
    thread.stackSize = file.at<std::uint32_t>(at + 32);
    const auto contextSize = file.at<std::uint32_t>(at + 40);
    const auto contextRva = file.at<std::uint32_t>(at + 44);
    // The register offsets hold only for a context of this size, so another size rejects the whole
    // dump.
    if (contextSize != kContextSize) throw std::out_of_range("context size");
    thread.stackPointer = file.at<std::uint64_t>(contextRva + kContextRsp);
    thread.instructionPointer = file.at<std::uint64_t>(contextRva + kContextRip);
    dump.threads.push_back(thread);
  }
}

void readModules(const Bytes& file, std::uint32_t rva, MinidumpFile& dump) {
  const auto count = file.at<std::uint32_t>(rva);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at = rva + 4 + std::uint64_t{i} * kModuleSize;
    MinidumpFile::Module module;
    module.base = file.at<std::uint64_t>(at);
    module.size = file.at<std::uint32_t>(at + 8);
    module.name = file.utf16String(file.at<std::uint32_t>(at + 20));
    const auto cvSize = file.at<std::uint32_t>(at + 76);
    const auto cvRva = file.at<std::uint32_t>(at + 80);
    // The record is a four-byte signature and then the build id: a cvSize of 24 leaves 20 bytes,
    // or 40 hex digits. With another signature or no id bytes, buildIdHex stays empty.
    if (cvSize > 4 && file.at<std::uint32_t>(cvRva) == kCodeViewElf)
      module.buildIdHex = hex(file.text(cvRva + 4, cvSize - 4));
    dump.modules.push_back(module);
  }
}

void readMemory(const Bytes& file, std::uint32_t rva, MinidumpFile& dump) {
  const auto count = file.at<std::uint32_t>(rva);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at = rva + 4 + std::uint64_t{i} * kMemoryDescriptorSize;
    const auto size = file.at<std::uint32_t>(at + 8);
    // The bytes are not kept, but the dump must really contain them for the range to be listed.
    if (!file.has(file.at<std::uint32_t>(at + 12), size)) throw std::out_of_range("memory range");
    dump.memoryRanges.emplace_back(file.at<std::uint64_t>(at), size);
  }
}

void readStream(const Bytes& file, std::uint32_t type, std::uint32_t size, std::uint32_t rva, MinidumpFile& dump) {
  if (!file.has(rva, size)) throw std::out_of_range("stream");
  switch (type) {
    case kThreadList:
      readThreads(file, rva, dump);
      break;
    case kModuleList:
      readModules(file, rva, dump);
      break;
    case kMemoryList:
      readMemory(file, rva, dump);
      break;
    case kException:
      dump.exceptionThreadId = file.at<std::uint32_t>(rva);
      dump.exceptionCode = file.at<std::uint32_t>(rva + 8);
      // The exception record starts 8 bytes into the stream and its address 16 bytes further,
      // hence 24.
      dump.exceptionAddress = file.at<std::uint64_t>(rva + 24);
      break;
    case kSystemInfo:
      dump.architecture = file.at<std::uint16_t>(rva);
      dump.platformId = file.at<std::uint32_t>(rva + 20);
      break;
    case kProcStatus:
      dump.procStatus = file.text(rva, size);
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<MinidumpFile> MinidumpFile::read(const std::filesystem::path& path) {
  const std::string content = qvtest::readFile(path);
  const Bytes file(content);
  try {
    if (file.at<std::uint32_t>(0) != 0x504d444d) return std::nullopt;
    const auto streams = file.at<std::uint32_t>(8);
    const auto directory = file.at<std::uint32_t>(12);
    MinidumpFile dump;
    for (std::uint32_t i = 0; i < streams; ++i) {
      // A directory entry is 12 bytes: type, size and offset. Entry 2 is therefore at directory +
      // 24.
      const std::uint64_t entry = directory + std::uint64_t{i} * 12;
      const auto type = file.at<std::uint32_t>(entry);
      // Types are recorded in file order before they are read, including those readStream passes
      // over.
      dump.streamTypes.push_back(type);
      readStream(file, type, file.at<std::uint32_t>(entry + 4), file.at<std::uint32_t>(entry + 8), dump);
    }
    return dump;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

// The pointer leads into `threads`, so it is valid only while this dump lives and the vector is
// unchanged. It is null when no thread has the id.
const MinidumpFile::Thread* MinidumpFile::thread(std::uint32_t id) const {
  for (const Thread& candidate : threads)
    if (candidate.id == id) return &candidate;
  return nullptr;
}

// The whole recorded name must match, and the first match wins. The pointer has the same lifetime
// as one from thread().
const MinidumpFile::Module* MinidumpFile::moduleNamed(const std::string& name) const {
  for (const Module& candidate : modules)
    if (candidate.name == name) return &candidate;
  return nullptr;
}

}  // namespace faultcaptest

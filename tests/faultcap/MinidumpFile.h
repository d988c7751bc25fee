#pragma once
// Reads back what a Minidump file says, for the crash tests: the stream directory, the
// threads, the modules, the exception and the system information. Every offset is
// checked against the file's size.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace faultcaptest {

struct MinidumpFile {
  struct Thread {
    std::uint32_t id = 0;
    std::uint64_t stackStart = 0;
    std::uint32_t stackSize = 0;
    std::uint64_t instructionPointer = 0;
    std::uint64_t stackPointer = 0;
  };
  struct Module {
    std::uint64_t base = 0;
    std::uint32_t size = 0;
    std::string name;
    std::string buildIdHex;  // "" without a build-id CodeView record
  };

  std::vector<std::uint32_t> streamTypes;
  std::vector<Thread> threads;
  std::vector<Module> modules;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> memoryRanges;  // start, size
  std::uint32_t exceptionThreadId = 0;
  std::uint32_t exceptionCode = 0;
  std::uint64_t exceptionAddress = 0;
  std::uint16_t architecture = 0;
  std::uint32_t platformId = 0;
  std::string procStatus;

  // The file's content; nothing when it is not a well-formed Minidump.
  static std::optional<MinidumpFile> read(const std::filesystem::path& file);

  const Thread* thread(std::uint32_t id) const;
  const Module* moduleNamed(const std::string& name) const;
};

}  // namespace faultcaptest

#pragma once
// The names the crash path uses, worked out once when the handler is installed: the
// program's path is read then, because after an update renamed a new binary over the
// running one, /proc/self/exe names a deleted file.

#include <cstddef>
#include <optional>
#include <string>

namespace faultcap {

struct CrashPaths {
  std::string executable;   // /opt/quirevault/quirevault
  std::string folder;       // /opt/quirevault: the dump folder, the reporter's working folder
  std::string fileName;     // quirevault: the reporter's argument
  std::string destination;  // /opt/quirevault/quirevault.dmp
  std::string rawDump;      // /opt/quirevault/<uuid>.dmp: the uuid is written at crash time
  std::size_t uuidOffset = 0;
  std::string reporter;  // /opt/quirevault/faultpost

  static constexpr std::size_t kUuidLength = 36;

  // Paths for the running program; nothing when its executable path cannot be read.
  static std::optional<CrashPaths> forRunningProgram();
  // Paths for the program at `executable` (an absolute path).
  static CrashPaths forExecutable(const std::string& executable);
};

}  // namespace faultcap

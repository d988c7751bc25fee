#pragma once
// The names the crash path uses, worked out once when the handler is installed: the
// program's path is read then, because after an update renamed a new binary over the
// running one, /proc/self/exe names a deleted file.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace faultcap {

// A folder a dump may be written to, and the names used there.
struct DumpFolder {
  std::string folder;       // where the dump lies and the reporter starts
  std::string destination;  // <folder>/quirevault.dmp
  std::string rawDump;      // <folder>/<uuid>.dmp: the uuid is written at crash time
  std::size_t uuidOffset = 0;
  bool madeWhenNeeded = false;  // the folder and those above it are made at crash time
};

struct CrashPaths {
  std::string executable;  // /opt/quirevault/quirevault
  std::string fileName;    // quirevault: the reporter's argument
  std::string reporter;    // /opt/quirevault/faultpost
  // In order of preference: the program's own folder, then the user's state folders
  // (none when the user has none).
  std::vector<DumpFolder> dumpFolders;

  static constexpr std::size_t kUuidLength = 36;

  // Paths for the running program; nothing when its executable path cannot be read.
  static std::optional<CrashPaths> forRunningProgram();
  // Paths for the program at `executable` (an absolute path); `stateHomes` are the user's
  // state folders to try, in order.
  static CrashPaths forExecutable(const std::string& executable, const std::vector<std::string>& stateHomes);
  // The user's state folders from the environment: $XDG_STATE_HOME, then ~/.local/state,
  // which takes the dump when the first cannot be written. Only absolute paths count.
  static std::vector<std::string> stateHomesFromEnvironment();
};

}  // namespace faultcap

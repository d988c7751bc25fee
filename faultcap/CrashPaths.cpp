/*
 * Turns the program's absolute path and the user's environment into the names a dump may take, so
 * that after a crash just the uuid has to be filled in. forRunningProgram gathers both inputs and
 * hands them to forExecutable, which builds one DumpFolder for each candidate, the program's own
 * folder first. A path that cannot be read ends this early with no result.
 */
#include "faultcap/CrashPaths.h"

#include <cstdlib>
#include <unistd.h>

namespace faultcap {

namespace {

// The link's target, with the buffer grown until the whole path fits.
std::optional<std::string> readLink(const char* link) {
  std::string buffer(256, '\0');
  for (;;) {
    // readlink cuts a long target without saying so, so a result that fills the buffer counts as
    // cut: a 256-byte path is read again with 512 bytes.
    const ssize_t length = ::readlink(link, buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

DumpFolder dumpFolder(const std::string& folder, const std::string& fileName, bool madeWhenNeeded) {
  DumpFolder dump;
  dump.folder = folder;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  dump.destination = prefix + fileName + ".dmp";
  // The zeros hold the uuid's place, so it can be written over them without changing the length;
  // for /opt/app it starts at offset 9.
  dump.rawDump = prefix + std::string(CrashPaths::kUuidLength, '0') + ".dmp";
  dump.uuidOffset = prefix.size();
  dump.madeWhenNeeded = madeWhenNeeded;
  return dump;
}

}  // namespace

std::optional<CrashPaths> CrashPaths::forRunningProgram() {
  const std::optional<std::string> executable = readLink("/proc/self/exe");
  // forExecutable splits at the last slash, so a target that is not absolute is refused here.
  if (!executable || executable->empty() || executable->front() != '/') return std::nullopt;
  return forExecutable(*executable, stateHomesFromEnvironment());
}

std::vector<std::string> CrashPaths::stateHomesFromEnvironment() {
  // A relative XDG_STATE_HOME is not to be used.
  std::vector<std::string> stateHomes;
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  if (isAbsolute(stateHome)) stateHomes.emplace_back(stateHome);
  const char* home = std::getenv("HOME");
  if (isAbsolute(home)) {
    const std::string fallBack = std::string(home) + "/.local/state";
    if (stateHomes.empty() || stateHomes.front() != fallBack) stateHomes.push_back(fallBack);
  }
  return stateHomes;
}

CrashPaths CrashPaths::forExecutable(const std::string& executable, const std::vector<std::string>& stateHomes) {
  CrashPaths paths;
  paths.executable = executable;
  // /opt/app/tool splits at 8 into /opt/app and tool; for /tool the slash is at 0 and the folder
  // has to stay "/" instead of becoming empty.
  const std::size_t slash = executable.rfind('/');
  const std::string folder = slash == 0 ? "/" : executable.substr(0, slash);
  paths.fileName = executable.substr(slash + 1);
  paths.reporter = (slash == 0 ? folder : folder + "/") + "faultpost";
  // Beside the program first; an installation the user cannot write (owned by root)
  // leaves its dump in the user's own state folder instead.
  paths.dumpFolders.push_back(dumpFolder(folder, paths.fileName, false));
  for (const std::string& stateHome : stateHomes)
    paths.dumpFolders.push_back(dumpFolder(stateHome + "/" + paths.fileName, paths.fileName, true));
  return paths;
}

}  // namespace faultcap

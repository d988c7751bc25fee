#include "faultcap/CrashPaths.h"

#include <unistd.h>

namespace faultcap {

namespace {

// The link's target, with the buffer grown until the whole path fits.
std::optional<std::string> readLink(const char* link) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(link, buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::optional<CrashPaths> CrashPaths::forRunningProgram() {
  const std::optional<std::string> executable = readLink("/proc/self/exe");
  if (!executable || executable->empty() || executable->front() != '/') return std::nullopt;
  return forExecutable(*executable);
}

CrashPaths CrashPaths::forExecutable(const std::string& executable) {
  CrashPaths paths;
  paths.executable = executable;
  const std::size_t slash = executable.rfind('/');
  paths.folder = slash == 0 ? "/" : executable.substr(0, slash);
  paths.fileName = executable.substr(slash + 1);
  paths.destination = executable + ".dmp";
  const std::string prefix = slash == 0 ? "/" : paths.folder + "/";
  paths.rawDump = prefix + std::string(kUuidLength, '0') + ".dmp";
  paths.uuidOffset = prefix.size();
  paths.reporter = prefix + "faultpost";
  return paths;
}

}  // namespace faultcap

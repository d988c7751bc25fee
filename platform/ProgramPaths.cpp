/*
 * Finds the running program through the /proc/self/exe link and the per-user folder through the
 * environment, asking afresh at each call and answering failure with an empty path or nullopt.
 */
#include "platform/ProgramPaths.h"

#include <cstdlib>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

fs::path executablePath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
}

fs::path programFolder() { return executablePath().parent_path(); }

static std::optional<fs::path> absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so HOME still gets its turn.
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path path(value);
  if (!path.is_absolute()) return std::nullopt;  // the XDG rule: relative values are ignored
  return path;
}

std::optional<fs::path> applicationDataFolder() {
  if (auto config = absoluteFromEnvironment("XDG_CONFIG_HOME")) return config;
  if (auto home = absoluteFromEnvironment("HOME")) return *home / ".config";
  return std::nullopt;
}

}  // namespace platform

/*
 * Finds or seeds the per-user config file in guarded steps: folder, existing file, then copy,
 * where a failed step ends with nullopt.
 */
#include "xmlstore/UserConfigFile.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramPaths.h"

#include <system_error>

namespace xmlstore {

namespace fs = std::filesystem;

namespace {

bool ensureFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // This check alone decides the result, so the error left by create_directories can be
  // overwritten.
  return fs::is_directory(folder, ec);  // a file in the way is a failure too
}

}  // namespace

UserConfigPlaces systemConfigPlaces() { return {platform::applicationDataFolder(), platform::programFolder()}; }

std::optional<fs::path> prepareUserConfigFile(const UserConfigPlaces& places) {
  if (!places.applicationData) return std::nullopt;
  const fs::path folder = *places.applicationData / platform::kApplicationFolderName;
  if (!ensureFolder(folder)) return std::nullopt;

  const fs::path file = folder / kConfigFileName;
  std::error_code ec;
  if (fs::exists(file, ec)) return file;
  // exists also returns false when the check itself fails; ec separates that from a missing file,
  // so nothing is copied over a file that could not be examined.
  if (ec || places.programFolder.empty()) return std::nullopt;
  if (!platform::copyFileAtomically(places.programFolder / kConfigFileName, file, ec)) return std::nullopt;
  return file;
}

std::optional<fs::path> prepareUserConfigFile() { return prepareUserConfigFile(systemConfigPlaces()); }

}  // namespace xmlstore

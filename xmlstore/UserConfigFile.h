#pragma once
// Where the per-user config.xml lives and how it comes into being: in
// "<application-data folder>/Brenwick Quirevault/", seeded from the config.xml that
// ships beside the program when it is missing. An existing per-user file is never
// replaced, even by a newer default.

#include <filesystem>
#include <optional>

namespace xmlstore {

inline constexpr const char* kConfigFileName = "config.xml";

// The folders the per-user file depends on.
struct UserConfigPlaces {
  std::optional<std::filesystem::path> applicationData;  // none: no usable folder
  std::filesystem::path programFolder;                   // where the default copy lies
};

// The running program's places (XDG_CONFIG_HOME or ~/.config; the executable's folder).
UserConfigPlaces systemConfigPlaces();

// Makes sure the per-user folder and file exist (creating the folder with its parents,
// copying the default in one atomic step) and answers the file's path; nothing when
// there is no application-data folder, the folder cannot be made (a file in the way,
// say), or the default copy is missing or cannot be copied. A failed copy leaves no
// per-user file behind.
std::optional<std::filesystem::path> prepareUserConfigFile(const UserConfigPlaces& places);
std::optional<std::filesystem::path> prepareUserConfigFile();

}  // namespace xmlstore

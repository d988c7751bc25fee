#pragma once
// Where the running program lives and where per-user files go.

#include <filesystem>
#include <optional>

namespace platform {

// Absolute path of the running executable (from /proc/self/exe).
std::filesystem::path executablePath();

// The folder of the running executable: "beside the program".
std::filesystem::path programFolder();

// The per-user application-data folder: $XDG_CONFIG_HOME when it is an absolute
// path, else $HOME/.config. Empty when neither is usable.
std::optional<std::filesystem::path> applicationDataFolder();

// The program's own folder inside the application-data folder.
inline constexpr const char* kApplicationFolderName = "Brenwick Quirevault";

}  // namespace platform

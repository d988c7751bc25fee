#pragma once
// The folder tokens of command-line actions ("{%APPDATA%}", "{%DESKTOP%}"...) and the
// environment lookup that stands behind unknown names. Folders are the user's XDG
// folders where one corresponds; none is created.

#include <optional>
#include <string>
#include <string_view>

namespace updater {

// True when the whole token, braces and percent signs included, is one of the folder
// tokens (names are case-sensitive: "{%appdata%}" is not one).
bool isFolderPlaceholder(std::string_view token);

// The folder a folder token stands for here; nothing for tokens without a counterpart
// on this system ("{%WINDOWS%}", "{%SYSTEM%}"...) and when the home folder is unknown.
std::optional<std::string> folderPlaceholderValue(std::string_view token);

// An environment variable: the exact name first, then the first variable whose name
// matches ignoring ASCII case; nothing when there is none.
std::optional<std::string> environmentValue(std::string_view name);

}  // namespace updater

#pragma once
// Opening a file or an address with the user's desktop ("open" through the shell):
// the desktop opener (xdg-open) started with the target as its one argument.

#include "platform/ProcessLauncher.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// Starts the opener for a file path or an address. False, with ec set, when the target
// is empty or the opener could not be started; what the opener then does (no
// application for the type, a missing file) is not reported, as with the shell.
bool openWithDesktop(const std::string& target, std::error_code& ec);
// The same, handing back the started opener (tests wait for it).
bool openWithDesktop(const std::string& target, LaunchedProcess& launched, std::error_code& ec);

// The opener program: "xdg-open" by default; tests put a recording script in its place.
std::filesystem::path desktopOpener();
void setDesktopOpener(const std::filesystem::path& program);

}  // namespace platform

#pragma once
// Opening a file or an address with the user's desktop ("open" through the shell):
// the desktop opener (xdg-open) started with the target as its one argument.

#include "platform/ProcessLauncher.h"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace platform {

// Starts the opener for a file path or an address. False, with ec set, when the target
// is empty or the opener could not be started; what the opener then does (no
// application for the type, a missing file) is not reported, as with the shell.
// An opener that no thread can wait for is reaped by a later call once it has ended.
bool openWithDesktop(const std::string& target, std::error_code& ec);
// The same, handing back the started opener (tests wait for it); its waiting thread comes
// from `start` (see startProcess).
bool openWithDesktop(const std::string& target, LaunchedProcess& launched, std::error_code& ec,
                     const ThreadStarter& start = startThread);

// What the opener answered once it ended: false when it exited with a status other than 0
// or was killed (no application for the type, a missing file). An opener whose end could
// not be learned counts as having opened the target.
using OpenerEnded = std::function<void(bool opened)>;
// Starts the opener like openWithDesktop and waits for it on a thread of its own (from
// `start`), which then calls `ended`; the opener may run as long as the program it starts,
// so the caller never waits for it. False, with ec set and `ended` never called, when it
// could not be started.
// When no thread can be had to wait, all there is to tell is that the opener started:
// `ended(true)` is called at once on the calling thread, before this returns, and the
// opener is reaped by a later call once it has ended.
bool openWithDesktop(const std::string& target, OpenerEnded ended, std::error_code& ec,
                     const ThreadStarter& start = startThread);

// The opener program: "xdg-open" by default; tests put a recording script in its place.
std::filesystem::path desktopOpener();
void setDesktopOpener(const std::filesystem::path& program);

}  // namespace platform

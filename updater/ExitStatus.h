#pragma once
// The updater's exit statuses, for scripts and for the program that started it.

namespace updater {

enum ExitStatus : int {
  kExitDone = 0,               // done; a check found nothing to update
  kExitFailed = 1,             // a mode could not do its work
  kExitRefused = 2,            // the command line was refused
  kExitServerUnreachable = 3,  // a check could not reach an update server, and nothing was updated
  kExitNeedsDisplay = 4,       // a window was needed (updates to offer, a question), and there is no display
};

}  // namespace updater

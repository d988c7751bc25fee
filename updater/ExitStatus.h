#pragma once
// The updater's exit statuses, for scripts and for the program that started it. Whatever
// the status, the updater says on standard error why it ended.

namespace updater {

enum ExitStatus : int {
  kExitDone = 0,               // done; a check found nothing to update
  kExitFailed = 1,             // a mode could not do its work, or a file of an update was not installed
  kExitRefused = 2,            // the command line was refused
  kExitServerUnreachable = 3,  // a check could not reach an update server, and nothing was updated
  kExitNeedsDisplay = 4,       // a window was needed (updates to offer, a question), and there is no display
  kExitListRefused = 5,        // a check refused a product's file list (its signature is missing or does not
                               // verify), and nothing was updated
};

}  // namespace updater

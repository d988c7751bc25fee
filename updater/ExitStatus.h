#pragma once
// The updater's exit statuses, for scripts and for the program that started it. Whatever
// the status, the updater says on standard error why it ended. A signal that ends it
// (SIGTERM, SIGINT, SIGHUP) gives 128 + its number instead (EndingSignals.h).

namespace updater {

enum ExitStatus : int {
  kExitDone = 0,               // done; a check found nothing to update
  kExitFailed = 1,             // a mode could not do its work, or a file of an update was not installed
  kExitRefused = 2,            // the command line was refused
  kExitServerUnreachable = 3,  // a check could not reach an update server, and nothing was updated
  kExitNeedsDisplay = 4,       // a window was needed (updates to offer, a question), and there is no display
  kExitListRefused = 5,        // a check refused a product's file list (its signature is missing or does not
                               // verify), and nothing was updated
  kExitCancelled = 6,          // a user stopped a running update, and what it had replaced was put back; or
                               // closed the rollback window without rolling back
  kExitAskedRunning = 7,       // another updater of this user is running: it was asked to check, this one did
                               // nothing more
  kExitOtherRunning = 8,       // another updater is running on this installation (or of this user, and it takes
                               // no requests now): nothing was done
  kExitDeclined = 9,           // updates are available, and the user chose not to install them now
};

}  // namespace updater

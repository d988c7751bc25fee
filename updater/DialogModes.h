#pragma once
// The updater's window modes: the update dialog and the rollback dialog. Each runs while
// the process holds the installation's run lock, first removes what a killed run left in
// the products' download folders, says on standard error why it ended, and returns the
// process's exit status.

#include "updater/CommandLine.h"

class CUpdaterApp;

// The hidden update dialog, receiving a second updater's "check" and "exit", until it ends.
// Without a display it ends as soon as a check finds updates, since nobody can be asked.
int runUpdateDialog(CUpdaterApp& application, const updater::CommandLine& commandLine);
// The rollback dialog, shown; the updater ends with it. Without a display it says so and
// ends at once.
int runRollbackDialog(CUpdaterApp& application, const updater::CommandLine& commandLine);

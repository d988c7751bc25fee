#pragma once
// The updater's window modes: the update dialog and the rollback dialog. Each returns the
// process's exit status.

#include "updater/CommandLine.h"

class CUpdaterApp;

int runRollbackDialog(CUpdaterApp& application, const updater::CommandLine& commandLine);

#pragma once
// The publisher's command-line modes of the updater: generate the file list, and merge it
// into a given list. Run from the updater's folder, which becomes the current directory.

#include "updater/CommandLine.h"

class CUpdaterApp;

// The exit status: 0 when the list was generated (and merged), 1 otherwise. Failures and
// left-out files are told on stderr; with `prompt`, the outcome also in a box.
int runFileListMode(CUpdaterApp& application, const updater::CommandLine& commandLine);

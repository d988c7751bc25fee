#pragma once
// What the crash-capture library offers its hosts. Loading the library installs the crash
// handler and unloading removes it; hosts load it by absolute path and never call it.

// Installs the crash handler unless one is installed; without one, the process simply
// has no crash capture.
void InstallCrashHandler();

// Removes the crash handler: the fatal signals get back the actions they had before.
void RemoveCrashHandler();

// Exported (as _Z27ExceptionHandlerHolderplacev) for hosts that look it up; returns 0 and
// does nothing else.
__attribute__((visibility("default"))) int ExceptionHandlerHolderplace();

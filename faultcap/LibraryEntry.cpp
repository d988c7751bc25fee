/*
 * Ties one process-wide handler to the loading and unloading of the library.
 */
#include "faultcap/LibraryEntry.h"

#include "faultcap/CrashHandler.h"

#include <new>

namespace {

// The process-wide handler; null when none is installed.
faultcap::CrashHandler* g_handler = nullptr;

__attribute__((constructor)) void onLibraryLoaded() { InstallCrashHandler(); }

__attribute__((destructor)) void onLibraryUnloaded() { RemoveCrashHandler(); }

}  // namespace

void InstallCrashHandler() {
  if (g_handler != nullptr) return;
  try {
    g_handler = faultcap::CrashHandler::install();
  } catch (const std::bad_alloc&) {
    // An allocation failure leaves the process without crash capture instead of letting the
    // exception leave the load-time constructor.
    g_handler = nullptr;
  }
}

void RemoveCrashHandler() {
  // Deleting null does nothing, so a second removal is harmless; clearing the pointer lets a later
  // install go ahead.
  delete g_handler;
  g_handler = nullptr;
}

int ExceptionHandlerHolderplace() { return 0; }

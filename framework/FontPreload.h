#pragma once
// The system's font configuration read on a thread of its own while the toolkit starts.
// Reading it (dozens of configuration files and the font caches) is most of what drawing
// the first text of a window costs; started first thing in main, it is ready, or nearly,
// by the time the first window measures its first text.

#include "platform/WorkerThreads.h"

namespace framework {

// Starts reading the font configuration on a thread from `start`; calling it again does
// nothing. When no thread can be had, the configuration is read on the calling thread
// before this returns, as the toolkit would read it later anyway.
void preloadFontConfiguration(const platform::ThreadStarter& start = platform::startThread);
// Waits until the configuration read by preloadFontConfiguration is there; returns at once
// when none was started. Call it before the first text is measured: the toolkit would
// otherwise read the configuration a second time in parallel.
void awaitFontConfiguration();

}  // namespace framework

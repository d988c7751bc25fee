#include "framework/FontPreload.h"

#include <fontconfig/fontconfig.h>
#include <mutex>
#include <thread>

namespace framework {

namespace {

// Joined at the latest when the program ends, so no thread outlives it.
struct PreloadThread {
  std::thread thread;
  std::mutex mutex;
  ~PreloadThread() { join(); }
  void join() {
    std::lock_guard<std::mutex> lock(mutex);
    if (thread.joinable()) thread.join();
  }
};

PreloadThread& preloadThread() {
  static PreloadThread instance;
  return instance;
}

}  // namespace

void preloadFontConfiguration(const platform::ThreadStarter& start) {
  PreloadThread& preload = preloadThread();
  std::lock_guard<std::mutex> lock(preload.mutex);
  static bool started = false;
  if (started) return;
  started = true;
  // The toolkit's own FcInit later finds the configuration made current here.
  if (auto thread = platform::tryStartThread([&start] { return start([] { FcInit(); }); }))
    preload.thread = std::move(*thread);
  else
    FcInit();
}

void awaitFontConfiguration() { preloadThread().join(); }

}  // namespace framework

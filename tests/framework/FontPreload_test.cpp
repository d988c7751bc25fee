// Reading the font configuration ahead of the first window, with and without a thread.
#include "framework/FontPreload.h"

#include "tests/framework/FrameworkTests.h"
#include "tests/support/RefusingThreads.h"

#include <QtTest/QTest>

#include <atomic>
#include <dlfcn.h>
#include <exception>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex g_readersMutex;
std::vector<std::thread::id> g_readers;  // the threads FcInit ran on, in order

}  // namespace

// Stands in front of fontconfig's own for this test program (Qt's calls included): notes the
// thread, then reads the configuration with the real one.
extern "C" FcBool FcInit() {
  {
    std::lock_guard<std::mutex> lock(g_readersMutex);
    g_readers.push_back(std::this_thread::get_id());
  }
  using Init = FcBool (*)();
  static const auto real = reinterpret_cast<Init>(::dlsym(RTLD_NEXT, "FcInit"));
  return real != nullptr && real();
}

namespace qvtest {

class FontPreloadTest : public QObject {
  Q_OBJECT

 private slots:
  // With no thread to be had (none at all, or no memory for one), the configuration is read
  // there and then, before the call returns, and the start of the program goes on.
  void withoutAThreadTheConfigurationIsReadOnTheCallingThread() {
    {
      std::lock_guard<std::mutex> lock(g_readersMutex);
      g_readers.clear();
    }
    try {
      framework::preloadFontConfiguration(qvtest::refusingThreads(0, qvtest::Refusal::kNoMemory));
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    {
      std::lock_guard<std::mutex> lock(g_readersMutex);
      QCOMPARE(g_readers, std::vector<std::thread::id>{std::this_thread::get_id()});
    }
    framework::awaitFontConfiguration();  // nothing left to wait for
  }
};

std::unique_ptr<QObject> makeFontPreloadTest() { return std::make_unique<FontPreloadTest>(); }

}  // namespace qvtest

#include "FontPreload_test.moc"

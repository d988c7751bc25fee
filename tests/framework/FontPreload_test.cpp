// Reading the font configuration ahead of the first window, with and without a thread.
#include "framework/FontPreload.h"

#include "tests/framework/FrameworkTests.h"
#include "tests/support/RefusingThreads.h"

#include <QtTest/QTest>

#include <exception>

namespace qvtest {

class FontPreloadTest : public QObject {
  Q_OBJECT

 private slots:
  // With no thread to be had, the configuration is read there and then, and the start of
  // the program goes on.
  void withoutAThreadTheConfigurationIsReadOnTheCallingThread() {
    try {
      framework::preloadFontConfiguration(qvtest::refusingThreads(0));
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    framework::awaitFontConfiguration();  // nothing left to wait for
  }
};

std::unique_ptr<QObject> makeFontPreloadTest() { return std::make_unique<FontPreloadTest>(); }

}  // namespace qvtest

#include "FontPreload_test.moc"

#pragma once
// The one application object of a Qt benchmark program, on the offscreen platform unless
// another is asked for.

#include <QApplication>

#include <cstdlib>

namespace bench {

inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "qv_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace bench

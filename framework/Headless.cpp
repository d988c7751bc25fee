/*
 * Tells by Qt's platform name whether the program runs without a real screen.
 */
#include "framework/Headless.h"

#include <QGuiApplication>

namespace framework {

bool runsWithoutDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace framework

// The program's own start-up, ended as soon as the main window is shown and the event
// loop is idle: what the start-up comparison times from the outside.
#include "app/CQuirevaultApp.h"
#include "framework/FontPreload.h"

#include <QTimer>

int main(int argc, char** argv) {
  framework::preloadFontConfiguration();
  CQuirevaultApp application(argc, argv);
  if (!application.InitInstance()) return 1;
  QTimer::singleShot(0, &application, &QCoreApplication::quit);
  const int exitCode = application.exec();
  application.ExitInstance();
  return exitCode;
}

// The main program: the application object, its start-up, the message loop.
#include "app/CQuirevaultApp.h"
#include "framework/FontPreload.h"

int main(int argc, char** argv) {
  framework::preloadFontConfiguration();
  CQuirevaultApp application(argc, argv);
  if (!application.InitInstance()) return 1;
  const int exitCode = application.exec();
  application.ExitInstance();
  return exitCode;
}

// The main program: the process-wide set-up, the application object, its start-up, the
// message loop.
#include "app/CQuirevaultApp.h"
#include "framework/FontPreload.h"
#include "platform/SystemInit.h"

#include <cstdio>

int main(int argc, char** argv) {
  // Before anything opens a database. Without it the program still works, reading each
  // tree on one connection.
  if (!platform::initializeSqlite())
    std::fputs("SQLite could not be set up: trees are read on one connection\n", stderr);
  framework::preloadFontConfiguration();
  CQuirevaultApp application(argc, argv);
  if (!application.InitInstance()) return 1;
  const int exitCode = application.exec();
  application.ExitInstance();
  return exitCode;
}

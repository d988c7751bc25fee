// The main program: the application object, its start-up, the message loop.
#include "app/CQuirevaultApp.h"

int main(int argc, char** argv) {
  CQuirevaultApp application(argc, argv);
  if (!application.InitInstance()) return 1;
  const int exitCode = application.exec();
  application.ExitInstance();
  return exitCode;
}

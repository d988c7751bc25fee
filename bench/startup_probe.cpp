// The program's own start-up, ended at the first idle moment after its main window (with
// a file argument: the text of that file) has first painted: what the start-up
// comparison times from the outside. Lives beside the program, so it finds the files the
// program finds.
#include "app/CQuirevaultApp.h"
#include "bench/FirstPaintProbe.h"
#include "framework/FontPreload.h"

int main(int argc, char** argv) {
  framework::preloadFontConfiguration();
  CQuirevaultApp application(argc, argv);
  const bool withText = argc > 1;
  bench::FirstPaintProbe probe([&application, withText](QWidget* widget) {
    return withText ? bench::isTextViewport(widget) : widget->window() == application.mainFrame();
  });
  if (!application.InitInstance()) return 1;
  const int exitCode = application.exec();
  application.ExitInstance();
  return exitCode;
}

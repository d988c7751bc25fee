// The updater program.
#include "updater/CUpdaterApp.h"
#include "updater/DialogModes.h"
#include "updater/FileListMode.h"

#include <cstdlib>

int main(int argc, char** argv) {
  // Qt removes the options it knows from argv: the command line is read from a copy.
  std::vector<std::string> words(argv + 1, argv + argc);
  // Without any display (a build machine generating file lists) the default platform aborts.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  CUpdaterApp::SetFileListEntry(runFileListMode);
  CUpdaterApp::SetUpdateDialogEntry(runUpdateDialog);
  CUpdaterApp::SetRollbackDialogEntry(runRollbackDialog);
  CUpdaterApp application(argc, argv, std::move(words));
  return application.InitInstance();
}

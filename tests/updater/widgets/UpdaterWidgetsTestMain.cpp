// The updater's windows, offscreen, one test class per ctest entry.

#include "tests/support/QtTestRunner.h"
#include "tests/updater/widgets/UpdaterWidgetsTests.h"

#include <QApplication>

// The application object comes first because the window tests need one. The table passes factory
// functions, not finished objects.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Otherwise closing a test's last window would ask the application to quit and could end an
  // event loop that is still needed.
  QApplication::setQuitOnLastWindowClosed(false);
  return qvtest::runTestClasses(argc, argv,
                                {{"ListBoxXTest", updatertest::makeListBoxXTest},
                                 {"ListCtrlXTest", updatertest::makeListCtrlXTest},
                                 {"RollbackDlgTest", updatertest::makeRollbackDlgTest},
                                 {"PromptDialogTest", updatertest::makePromptDialogTest},
                                 {"UpdaterDlgTest", updatertest::makeUpdaterDlgTest}});
}

// Runs the main program's test classes, each on its own (ctest starts one per class) or
// all in turn, under one application object.
#include "app/CQuirevaultApp.h"
#include "tests/app/AppTests.h"
#include "tests/support/QtTestRunner.h"

int main(int argc, char** argv) {
  // The application sees no arguments (the command line would name files to open);
  // the test runner gets them all.
  int appArgc = 1;
  CQuirevaultApp app(appArgc, argv);
  // In one run of all classes the full start-up runs first and the failing one last:
  // a start-up registers the document kinds, which stay registered.
  return qvtest::runTestClasses(argc, argv,
                                {{"StartupTest", qvtest::makeStartupTest},
                                 {"StartupFilesTest", qvtest::makeStartupFilesTest},
                                 {"MainFrameTest", qvtest::makeMainFrameTest},
                                 {"StartPageAboutTest", qvtest::makeStartPageAboutTest},
                                 {"ProgramRunTest", qvtest::makeProgramRunTest},
                                 {"ProgramModulesTest", qvtest::makeProgramModulesTest},
                                 {"StartupFailureTest", qvtest::makeStartupFailureTest}});
}

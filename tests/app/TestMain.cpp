// Runs the test classes of the main program under one application object.
#include "app/CQuirevaultApp.h"
#include "tests/app/AppTests.h"

#include <QtTest/QTest>

int main(int argc, char** argv) {
  // The application sees no arguments (the command line would name files to open);
  // QtTest gets them all.
  int appArgc = 1;
  CQuirevaultApp app(appArgc, argv);
  int failures = 0;
  for (QObject* test : apptest::allTests()) {
    failures += QTest::qExec(test, argc, argv);
    delete test;
  }
  return failures == 0 ? 0 : 1;
}

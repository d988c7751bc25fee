// Runs every test class of the framework tests under one application object.
#include "framework/Application.h"
#include "tests/framework/FrameworkTests.h"

#include <QtTest/QTest>

int main(int argc, char** argv) {
  framework::Application app(argc, argv);
  int failures = 0;
  for (QObject* test : frameworktest::allTests()) {
    failures += QTest::qExec(test, argc, argv);
    delete test;
  }
  return failures == 0 ? 0 : 1;
}

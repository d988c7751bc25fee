#pragma once
// Runs the QtTest classes of one test program. ctest starts the program once per class
// ("--class Name"), so a failure names its class and a crash in one class hides no other;
// without that argument every class runs in the order given.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace qvtest {

struct TestClass {
  const char* name;
  std::function<std::unique_ptr<QObject>()> make;
};

// The number of failed classes' exit codes added up: 0 when everything passed.
int runTestClasses(int argc, char** argv, const std::vector<TestClass>& classes);

}  // namespace qvtest

/*
 * Narrows the list to the class named after --class, if given, builds each test object just before
 * QtTest runs it and destroys it afterwards.
 */
#include "tests/support/QtTestRunner.h"

#include <QtTest/QTest>

#include <cstdio>
#include <cstring>
#include <vector>

namespace qvtest {

int runTestClasses(int argc, char** argv, const std::vector<TestClass>& classes) {
  const char* only = nullptr;
  std::vector<char*> arguments(argv, argv + argc);
  if (argc >= 3 && std::strcmp(argv[1], "--class") == 0) {
    only = argv[2];
    // QtTest would stop at --class as an unknown option, so both words go.
    arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
  }
  int failures = 0;
  bool ran = false;
  for (const TestClass& testClass : classes) {
    if (only != nullptr && std::strcmp(only, testClass.name) != 0) continue;
    ran = true;
    const std::unique_ptr<QObject> test = testClass.make();
    failures += QTest::qExec(test.get(), static_cast<int>(arguments.size()), arguments.data());
  }
  // A misspelt class name must not pass as zero failures.
  if (!ran) {
    std::fprintf(stderr, "No test class named %s\n", only != nullptr ? only : "(none)");
    return 1;
  }
  return failures;
}

}  // namespace qvtest

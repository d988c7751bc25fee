/*
 * Sets up a private environment during static initialisation, then hands tests their folders and
 * reads their files. Paths start from folders fixed at compile time; QV_TEST_CLASS, read at each
 * call, adds a subfolder to the scratch path. Failed reads go to GoogleTest or QtTest, whichever
 * QV_GTEST_PROGRAM selects.
 */
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#ifdef QV_GTEST_PROGRAM
#include <gtest/gtest.h>
#else
#include <QtTest/QTest>
#endif

namespace qvtest {

namespace fs = std::filesystem;

namespace {

// Runs before main(): this file is compiled into every test program.
struct EnvironmentSetUp {
  // XDG_CONFIG_HOME is always replaced, but a QT_QPA_PLATFORM set by the caller stays, so a run
  // can still be shown on a real display.
  EnvironmentSetUp() {
    fs::create_directories(scratchFolder() / "config");
    ::setenv("XDG_CONFIG_HOME", (scratchFolder() / "config").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
};
const EnvironmentSetUp setUp;

std::string currentTestName() {
#ifdef QV_GTEST_PROGRAM
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return "outside-a-test";
  return std::string(info->test_suite_name()) + "." + info->name();
#else
  const char* function = QTest::currentTestFunction();
  return function != nullptr ? function : "outside-a-test";
#endif
}

std::optional<std::string> readWholeFile(const fs::path& path) {
  std::error_code error;
  // On Linux a folder can be opened as a stream, so the kind is checked first; the error code
  // keeps a missing path from throwing.
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  if (in.bad()) return std::nullopt;
  return content;
}

void failRunningTest(const std::string& message) {
#ifdef QV_GTEST_PROGRAM
  // This records the failure without leaving the function, so readFile still has to return
  // something.
  ADD_FAILURE() << message;
#else
  QTest::qFail(message.c_str(), __FILE__, __LINE__);
#endif
}

}  // namespace

fs::path scratchFolder() {
  // ctest runs each QtTest class of a program as a process of its own, at the same time as
  // the others: each class gets its own scratch folder (and so its own settings folder).
  const char* testClass = std::getenv("QV_TEST_CLASS");
  return testClass != nullptr && *testClass != '\0' ? fs::path(QV_TEST_SCRATCH) / testClass : fs::path(QV_TEST_SCRATCH);
}

fs::path freshFolder(const std::string& name) {
  fs::path folder = scratchFolder() / "cases" / (name.empty() ? currentTestName() : name);
  // A second call with the same name in one test empties the folder that the first call returned.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string readFile(const fs::path& path) {
  std::optional<std::string> content = readWholeFile(path);
  if (!content) {
    failRunningTest("cannot read the file " + path.string());
    return {};
  }
  return *content;
}

std::string readFileOnceThere(const fs::path& path) {
  if (!fs::exists(path)) return {};
  return readFile(path);
}

fs::path dataFolder() { return fs::path(QV_TEST_DATA_DIR); }

void seedDefaultUserConfig() {
  // Relies on the variable EnvironmentSetUp has set; a null pointer here would be invalid for
  // fs::path.
  const fs::path userFolder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "Brenwick Quirevault";
  fs::create_directories(userFolder);
  fs::copy_file(sourceFolder() / "resources" / "defaults" / "config.xml", userFolder / "config.xml",
                fs::copy_options::overwrite_existing);
}
fs::path sourceFolder() { return fs::path(QV_SOURCE_DIR); }
fs::path programFolder() { return fs::path(QV_PROGRAM_DIR); }

}  // namespace qvtest

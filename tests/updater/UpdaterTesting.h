#pragma once
// What the updater's control tests share: a scratch root per case holding the registry
// hives, a short runtime folder for the instance lock and socket, the updater's own
// folder, and a copy of the built program to start with that environment.

#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace updatertest {

struct RunResult {
  int exitCode = -1;  // -1: crashed or killed after the time limit
  std::string output;
  std::string errors;
};

// A copy of build/bin/updater (and its default UpdateConfig.xml) in a folder of its own.
class ProgramCopy {
 public:
  ProgramCopy() = default;
  ProgramCopy(const std::filesystem::path& folder, std::map<std::string, std::string> environment);
  const std::filesystem::path& folder() const { return m_folder; }
  // Starts the copy and waits for it (at most two minutes, then it is killed).
  RunResult run(const std::vector<std::string>& words, const std::map<std::string, std::string>& extra = {}) const;
  // The same, keeping this process's event loop turning meanwhile (for listeners here).
  RunResult runPumping(const std::vector<std::string>& words) const;
  // The same with no display at all, as over SSH: no DISPLAY, WAYLAND_DISPLAY or
  // QT_QPA_PLATFORM.
  RunResult runWithoutDisplay(const std::vector<std::string>& words,
                              const std::map<std::string, std::string>& extra = {}) const;
  // The same with standard error on a terminal (a pseudo-terminal whose output is
  // collected in `errors`), as when a user starts the program by hand.
  RunResult runOnTerminal(const std::vector<std::string>& words) const;

 private:
  RunResult start(const std::vector<std::string>& words, const std::map<std::string, std::string>& extra, bool pump,
                  const std::vector<std::string>& removed = {}) const;
  std::filesystem::path m_folder;
  std::map<std::string, std::string> m_environment;
};

// One QCoreApplication for a test that needs an event loop.
class EventLoopApplication {
 public:
  EventLoopApplication();
  ~EventLoopApplication();
  // Turns the event loop until `done` or the limit (milliseconds); the result of `done`.
  template <typename Done>
  static bool pumpUntil(Done done, int limit = 120000);

 private:
  static void pumpOnce();
  static bool elapsed(long long startMs, int limit);
  static long long nowMs();
  QCoreApplication* m_application;
};

template <typename Done>
bool EventLoopApplication::pumpUntil(Done done, int limit) {
  const long long start = nowMs();
  while (!done()) {
    if (elapsed(start, limit)) return false;
    pumpOnce();
  }
  return true;
}

class UpdaterFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path m_root;
  std::filesystem::path m_runtime;
  std::filesystem::path m_configHome;
  // The in-process updater's own folder (UpdateBackup, filelist.xml, UpdateBackup.db).
  std::filesystem::path m_module;
  ProgramCopy m_copy;
};

}  // namespace updatertest

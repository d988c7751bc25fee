#pragma once
// Files, per-test configuration folders and child processes for the XML store tests.

#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace xmltest {

void writeFile(const std::filesystem::path& path, const std::string& content);
using qvtest::readFile;

// Points XDG_CONFIG_HOME at `home` (this process only) and answers where the per-user
// config.xml goes below it. With `content`, writes that file first.
std::filesystem::path useConfigHome(const std::filesystem::path& home);
std::filesystem::path useConfigHome(const std::filesystem::path& home, const std::string& content);

// Runs `body` in a forked child; the child's exit status (the body's result, or 128 +
// signal when it died). The child ends with _exit, skipping every exit handler.
int runInChild(const std::function<int()>& body);

struct ProbeRun {
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // everything the probe printed
};

// Runs the configuration probe program with XDG_CONFIG_HOME set to `home`.
ProbeRun runProbe(const std::filesystem::path& home, const std::vector<std::string>& arguments);

// The inode of a file: a rewrite through rename gives a new one.
unsigned long inodeOf(const std::filesystem::path& path);

}  // namespace xmltest

#pragma once
// What every test program shares: where its scratch files go and where the shared
// test data lies. Linking the support library also points XDG_CONFIG_HOME at a private
// folder and selects the offscreen Qt platform before any test runs, so no test touches
// the user's real settings or needs a display.

#include <filesystem>
#include <string>

namespace qvtest {

// The test program's own scratch folder, one for each QtTest class that ctest runs on its own
// (exists once the program started).
std::filesystem::path scratchFolder();

// A new empty folder for the running GoogleTest case, or for `name` when given.
// Tests run in parallel processes, so each case works in its own folder.
std::filesystem::path freshFolder(const std::string& name = {});

// The shared test data (real RFC texts under rfc/).
std::filesystem::path dataFolder();

// A whole file's bytes. A file that is missing or cannot be read fails the running test
// (and gives ""), so a lost fixture or output never passes as an empty file.
std::string readFile(const std::filesystem::path& path);

// A whole file's bytes, or "" while it does not exist yet: for waiting on a file that
// another process writes (QTRY_COMPARE(readFileOnceThere(log), ...)).
std::string readFileOnceThere(const std::filesystem::path& path);

// Starts the per-user configuration as the shipped default config.xml, which a test
// program (not beside the default copy) cannot find by itself.
void seedDefaultUserConfig();

// The source tree and the runnable program folder (build/bin).
std::filesystem::path sourceFolder();
std::filesystem::path programFolder();

}  // namespace qvtest

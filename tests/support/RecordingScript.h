#pragma once
// A small executable script for process tests: it writes its working folder and then
// each argument on a line of its own to <folder>/record.txt, and exits with the status
// given when it was made. The record appears whole (renamed into place), so a test that
// waits for the file never reads it half-written. It is named `scriptName` inside `folder`, so it can stand in
// for a program that is looked up by name (a reporter or opener beside a program).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qvtest {

inline std::filesystem::path writeRecordingScript(const std::filesystem::path& folder, int exitStatus = 0,
                                                  const std::string& extraCommands = {},
                                                  const std::string& scriptName = "record.sh") {
  const auto script = folder / scriptName;
  std::ofstream(script) << "#!/bin/sh\n"
                        << "out='" << (folder / "record.txt").string() << "'\n"
                        << "pwd > \"$out.part\"\n"
                        << "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> \"$out.part\"; done\n"
                        << "/bin/mv \"$out.part\" \"$out\"\n"
                        << extraCommands << "exit " << exitStatus << "\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// The lines the script recorded: the working folder first, then the arguments.
inline std::vector<std::string> recordedLines(const std::filesystem::path& folder) {
  std::ifstream in(folder / "record.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace qvtest

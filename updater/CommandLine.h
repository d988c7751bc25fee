#pragma once
// The updater's command line: its options (boost.program_options) and the one mode the
// first option present chooses, tested in a fixed order.

#include <string>
#include <vector>

namespace updater {

enum class UpdaterMode {
  Help,       // show the visible options
  Rollback,   // the rollback dialog
  FileList,   // generate the file list
  Merge,      // generate, then merge into `mergeTarget`
  Exit,       // ask the running updater to end
  Check,      // ask the running updater to check now (or check here when none runs)
  CheckOnly,  // check the product of UpdateConfig.xml and offer its website
  Dialog,     // the update dialog
  Refused     // the command line did not parse: `error` says why
};

struct CommandLine {
  UpdaterMode mode = UpdaterMode::Dialog;
  bool prompt = false;
  std::string mergeTarget;
  // For Refused: the parser's message, then "\r\nAvailable arguments:\n" and the options.
  std::string error;
};

// Parses the words after the program name (positional words are accepted and ignored).
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The visible options as printed in the help box and after a parse error.
std::string visibleOptionsText();

}  // namespace updater

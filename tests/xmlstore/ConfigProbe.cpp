// Drives the process-wide configuration reader and writer as the main program does.
// Commands, run in order:
//   get KEY          prints the reader's value of KEY
//   list KEY         prints every value of KEY, one a line
//   set KEY VALUE    sets KEY through the writer (written at exit)
//   late-reader      at exit, after the reader is gone, uses it again
//   late-writer      the same for the writer
//   quit-now         ends at once with _exit (no exit handlers)
// The late-* commands must come before the first use of what they test: exit handlers
// run in reverse order of registration.

#include "xmlstore/CConfigWriter.h"
#include "xmlstore/ConfigReader.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

void print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

template <typename Use>
void reportLateUse(Use use) {
  try {
    use();
    print("late use: no error");
  } catch (const std::logic_error& error) {
    print(std::string("late use: ") + error.what());
  }
}

void useReaderLate() {
  reportLateUse([] { GetConfigReader().GetString("lastopend/articledatabase"); });
}
void useWriterLate() {
  reportLateUse([] { GetConfigWriter().SetString("lastopend/articledatabase", "late"); });
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string command = argv[i];
    if (command == "get" && i + 1 < argc) {
      print(GetConfigReader().GetString(argv[++i]));
    } else if (command == "list" && i + 1 < argc) {
      std::vector<std::string> values;
      GetConfigReader().GetStringList(argv[++i], values);
      for (const std::string& value : values) print(value);
    } else if (command == "set" && i + 2 < argc) {
      GetConfigWriter().SetString(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (command == "late-reader") {
      std::atexit(useReaderLate);
    } else if (command == "late-writer") {
      std::atexit(useWriterLate);
    } else if (command == "quit-now") {
      ::_exit(0);
    } else {
      print("unknown command " + command);
      return 2;
    }
  }
  return 0;
}

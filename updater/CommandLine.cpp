#include "updater/CommandLine.h"

#include <boost/program_options.hpp>
#include <sstream>

namespace po = boost::program_options;

namespace updater {

namespace {

constexpr unsigned kLineLength = 80;

po::options_description visibleOptions() {
  po::options_description visible(kLineLength);
  visible.add_options()                         //
      ("help,h", "Show this help message")      //
      ("filelist,f", "Generate the file list")  //
      ("merge,m", po::value<std::string>(),
       "Generate file list, and merge the generated data to specify file list")  //
      ("prompt,p", "Prompt user after file list has been generated")             //
      ("check,c", "Check to see if there are available updates")                 //
      ("rollback,r", "Run as rollback mode")                                     //
      ("exit,e", "Let the unique process instance exit");
  return visible;
}

po::options_description hiddenOptions() {
  po::options_description hidden(kLineLength);
  // `multi` has no short letter: sharing "-m" with `merge` would make every "-m" ambiguous.
  hidden.add_options()                                            //
      ("multi", "allow updater.exe runs more than one instance")  //
      ("checkonly,o", "check updates, and open the website only");
  return hidden;
}

}  // namespace

std::string visibleOptionsText() {
  std::ostringstream text;
  text << visibleOptions();
  return text.str();
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  po::options_description all(kLineLength);
  all.add(visibleOptions()).add(hiddenOptions());
  CommandLine result;
  po::variables_map options;
  try {
    // Positional words are accepted and ignored: the parser stores no option for them.
    po::store(po::command_line_parser(arguments).options(all).run(), options);
  } catch (const std::exception& error) {
    result.mode = UpdaterMode::Refused;
    result.error = std::string(error.what()) + "\r\nAvailable arguments:\n" + visibleOptionsText();
    return result;
  }
  result.prompt = options.count("prompt") > 0;
  if (options.count("help")) {
    result.mode = UpdaterMode::Help;
  } else if (options.count("rollback")) {
    result.mode = UpdaterMode::Rollback;
  } else if (options.count("filelist")) {
    result.mode = UpdaterMode::FileList;
  } else if (options.count("merge")) {
    result.mode = UpdaterMode::Merge;
    result.mergeTarget = options["merge"].as<std::string>();
  } else if (options.count("exit")) {
    result.mode = UpdaterMode::Exit;
  } else if (options.count("check")) {
    result.mode = UpdaterMode::Check;
  } else if (options.count("checkonly")) {
    result.mode = UpdaterMode::CheckOnly;
  }
  return result;
}

}  // namespace updater

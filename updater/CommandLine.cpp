#include "updater/CommandLine.h"

#include <algorithm>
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

po::variables_map parse(const std::vector<std::string>& words) {
  po::options_description all(kLineLength);
  all.add(visibleOptions()).add(hiddenOptions());
  po::variables_map options;
  // Positional words are accepted and ignored: the parser stores no option for them.
  po::store(po::command_line_parser(words).options(all).run(), options);
  return options;
}

bool holdsPercent(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return word.find('%') != std::string::npos; });
}

// A control byte that occurs in none of the words; 0 when each of them occurs somewhere.
char absentControlByte(const std::vector<std::string>& words) {
  for (char byte = 1; byte < ' '; ++byte) {
    const bool used = std::any_of(words.begin(), words.end(),
                                  [byte](const std::string& word) { return word.find(byte) != std::string::npos; });
    if (!used) return byte;
  }
  return 0;
}

std::string replaceAll(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// The parser's own message for words it refused. The library fills the placeholders of its
// messages (%original_token%, %canonical_option%, ...) by replacing each one until none is
// left, so a word that holds a placeholder brings it back with every replacement and the
// message never ends. Such words are parsed again with a stand-in for each '%' that no word
// holds: the refusal is the same, and the message gets its '%' back.
std::string refusalMessage(const std::vector<std::string>& words, const std::exception& error) {
  if (!holdsPercent(words)) return error.what();
  const std::string unreadable = "the command line cannot be read";
  const char standIn = absentControlByte(words);
  if (standIn == 0) return unreadable;
  std::vector<std::string> safeWords;
  for (const std::string& word : words) safeWords.push_back(replaceAll(word, '%', standIn));
  try {
    parse(safeWords);
  } catch (const std::exception& safeError) {
    return replaceAll(safeError.what(), standIn, '%');
  }
  return unreadable;
}

}  // namespace

std::string visibleOptionsText() {
  std::ostringstream text;
  text << visibleOptions();
  return text.str();
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  po::variables_map options;
  try {
    options = parse(arguments);
  } catch (const std::exception& error) {
    result.mode = UpdaterMode::Refused;
    result.error = refusalMessage(arguments, error) + "\r\nAvailable arguments:\n" + visibleOptionsText();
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

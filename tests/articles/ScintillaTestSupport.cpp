/*
 * Turns Scintilla messages into text that tests can compare, and makes the files and folders those
 * tests need. The recorder's sender passes a message to describe and appends the text to messages,
 * so the list keeps sending order; only then filters that list by message number. The sender holds
 * the recorder's address, so the recorder must outlive it.
 */
#include "tests/articles/ScintillaTestSupport.h"

#include "platform/ProgramPaths.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <fstream>

namespace articles_test {

namespace {

// The text wins whenever its pointer is set; the number is printed just for a null pointer.
std::string argument(const char* text, long long number) {
  if (text != nullptr) return "\"" + std::string(text) + "\"";
  return std::to_string(number);
}

}  // namespace

std::string describe(const articles::ScintillaMessage& message) {
  return std::to_string(message.id) + "(" + argument(message.wText, static_cast<long long>(message.wParam)) + "," +
         argument(message.lText, static_cast<long long>(message.lParam)) + ")";
}

articles::ScintillaSender ScintillaRecorder::sender() {
  return [this](const articles::ScintillaMessage& message) {
    messages.push_back(describe(message));
    return std::intptr_t{0};
  };
}

std::vector<std::string> ScintillaRecorder::only(unsigned id) const {
  // The bracket ends the number, so 200 does not match "2003(0,0)".
  const std::string prefix = std::to_string(id) + "(";
  std::vector<std::string> matching;
  for (const auto& message : messages) {
    if (message.rfind(prefix, 0) == 0) matching.push_back(message);
  }
  return matching;
}

std::filesystem::path writeFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string propertyFile(const std::vector<std::pair<std::string, std::string>>& elements) {
  std::string xml = "<Settings>";
  for (const auto& [name, text] : elements) xml += "<" + name + ">" + text + "</" + name + ">";
  return xml + "</Settings>";
}

std::filesystem::path isolateUserFolder() {
  const auto home = qvtest::freshFolder() / "config";
  std::filesystem::create_directories(home);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  // The parent folder exists now; the program's own folder in it is not created here.
  return home / platform::kApplicationFolderName;
}

}  // namespace articles_test

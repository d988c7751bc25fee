#pragma once
// Test support for the code editor: a sender that records every Scintilla message as
// readable text, such as "2036(4,0)" for a number pair or "4004(\"fold\",\"1\")" for two
// texts, so tests compare whole message sequences; and small file helpers.

#include "articles/ScintillaMessage.h"

#include <filesystem>
#include <string>
#include <vector>

namespace articles_test {

std::string describe(const articles::ScintillaMessage& message);

struct ScintillaRecorder {
  std::vector<std::string> messages;
  articles::ScintillaSender sender();
  // The recorded messages whose number is `id`.
  std::vector<std::string> only(unsigned id) const;
};

// Writes `content` into `path` (creating its folder) and returns the path.
std::filesystem::path writeFile(const std::filesystem::path& path, const std::string& content);

// "<Settings>" + elements + "</Settings>", each element given as {name, text}.
std::string propertyFile(const std::vector<std::pair<std::string, std::string>>& elements);

// Points XDG_CONFIG_HOME at a fresh folder of the running test and returns the program's
// per-user folder in it ("<fresh>/Brenwick Quirevault"), so no two tests share config.xml.
std::filesystem::path isolateUserFolder();

}  // namespace articles_test

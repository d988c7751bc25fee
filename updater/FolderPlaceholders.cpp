/*
 * Maps folder tokens to paths and looks up environment variables. folderPlaceholderValue checks
 * the token against the fixed table, then folderOf picks a source: the home folder,
 * user-dirs.dirs, an XDG base variable or the first usable entry of an XDG list. No result is kept
 * here, so a changed environment shows at the next call. Nothing comes back both for an unknown
 * token and for a known one without a folder; isFolderPlaceholder tells the two apart.
 */
#include "updater/FolderPlaceholders.h"

#include "platform/AsciiText.h"
#include "platform/ProgramPaths.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>

// POSIX leaves this declaration to the program. The array ends with a null pointer, which is what
// stops the walk in environmentValue.
extern char** environ;

namespace updater {

namespace fs = std::filesystem;

namespace {

// Every folder token lists know, whether or not this system has the folder.
constexpr std::array<std::string_view, 54> kFolderTokens{
    "{%DESKTOP%}",
    "{%INTERNET%}",
    "{%PROGRAMS%}",
    "{%CONTROLS%}",
    "{%PRINTERS%}",
    "{%PERSONAL%}",
    "{%MYDOCUMENTS%}",
    "{%FAVORITES%}",
    "{%STARTUP%}",
    "{%RECENT%}",
    "{%SENDTO%}",
    "{%BITBUCKET%}",
    "{%STARTMENU%}",
    "{%MYMUSIC%}",
    "{%MYVIDEO%}",
    "{%DESKTOPDIRECTORY%}",
    "{%DRIVES%}",
    "{%NETWORK%}",
    "{%NETHOOD%}",
    "{%FONTS%}",
    "{%TEMPLATES%}",
    "{%COMMON_STARTMENU%}",
    "{%COMMON_PROGRAMS%}",
    "{%COMMON_STARTUP%}",
    "{%COMMON_DESKTOPDIRECTORY%}",
    "{%APPDATA%}",
    "{%PRINTHOOD%}",
    "{%LOCAL_APPDATA%}",
    "{%ALTSTARTUP%}",
    "{%COMMON_ALTSTARTUP%}",
    "{%COMMON_FAVORITES%}",
    "{%INTERNET_CACHE%}",
    "{%COOKIES%}",
    "{%HISTORY%}",
    "{%COMMON_APPDATA%}",
    "{%WINDOWS%}",
    "{%SYSTEM%}",
    "{%PROGRAM_FILES%}",
    "{%MYPICTURES%}",
    "{%PROFILE%}",
    "{%PROGRAM_FILES_COMMON%}",
    "{%COMMON_TEMPLATES%}",
    "{%COMMON_DOCUMENTS%}",
    "{%COMMON_ADMINTOOLS%}",
    "{%ADMINTOOLS%}",
    "{%CONNECTIONS%}",
    "{%COMMON_MUSIC%}",
    "{%COMMON_PICTURES%}",
    "{%COMMON_VIDEO%}",
    "{%RESOURCES%}",
    "{%CDBURN_AREA%}",
    "{%COMPUTERSNEARME%}",
    "{%FLAG_DONT_VERIFY%}",
    "{%FLAG_CREATE%}",
};

std::optional<fs::path> home() {
  const char* value = std::getenv("HOME");
  // Unset, empty and relative values all count as no home folder: a relative one would make the
  // results depend on the working directory.
  if (value == nullptr || *value != '/') return std::nullopt;
  return fs::path(value);
}

// An XDG base folder: the variable when it holds an absolute path, else home/fallback.
std::optional<fs::path> baseFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  // An empty variable fails the '/' test just as an unset one does. With HOME=/home/ann and no
  // XDG_DATA_HOME, ".local/share" gives /home/ann/.local/share; an absolute variable works even
  // without HOME.
  if (value != nullptr && *value == '/') return fs::path(value);
  const auto folder = home();
  if (!folder) return std::nullopt;
  return *folder / underHome;
}

// The first absolute entry of a colon-separated list variable, else the fallback.
fs::path firstListed(const char* variable, const char* fallback) {
  const std::string value = std::getenv(variable) != nullptr ? std::getenv(variable) : "";
  std::size_t start = 0;
  // For "etc/x:/opt/xdg" the first entry ends at 5 and is skipped as relative; the second starts
  // at 6, finds no colon, ends at the size, 14, and is returned. After the last entry start is
  // size + 1, which ends the loop.
  while (start <= value.size()) {
    const std::size_t end = std::min(value.find(':', start), value.size());
    const std::string entry = value.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/') return entry;
    start = end + 1;
  }
  return fallback;
}

// A user folder from <config home>/user-dirs.dirs ("XDG_DESKTOP_DIR="$HOME/Desktop""),
// else its default below the home folder.
std::optional<fs::path> userFolder(const std::string& key, const char* defaultName) {
  const auto folder = home();
  // The home folder is required first, so without one even an absolute path in user-dirs.dirs is
  // not used.
  if (!folder) return std::nullopt;
  if (const auto config = platform::applicationDataFolder()) {
    std::ifstream dirs(*config / "user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
      // The key must start the line and be followed directly by '=', which passes over comment
      // lines and longer names that begin with the same key.
      if (line.rfind(key + "=", 0) != 0) continue;
      std::string value = line.substr(key.size() + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      // "$HOME/" is 6 characters, so "$HOME/Desktop" becomes Desktop below the home folder. No
      // other variable is expanded.
      if (value.rfind("$HOME/", 0) == 0) return *folder / value.substr(6);
      if (value == "$HOME") return *folder;
      // A value in none of these forms is passed over and reading goes on, so a later line with
      // the same key can still supply the folder before the default does.
      if (!value.empty() && value.front() == '/') return fs::path(value);
    }
  }
  return *folder / defaultName;
}

std::optional<fs::path> folderOf(std::string_view token) {
  if (token == "{%DESKTOP%}" || token == "{%DESKTOPDIRECTORY%}") return userFolder("XDG_DESKTOP_DIR", "Desktop");
  if (token == "{%PERSONAL%}" || token == "{%MYDOCUMENTS%}") return userFolder("XDG_DOCUMENTS_DIR", "Documents");
  if (token == "{%MYMUSIC%}") return userFolder("XDG_MUSIC_DIR", "Music");
  if (token == "{%MYPICTURES%}") return userFolder("XDG_PICTURES_DIR", "Pictures");
  if (token == "{%MYVIDEO%}") return userFolder("XDG_VIDEOS_DIR", "Videos");
  if (token == "{%TEMPLATES%}") return userFolder("XDG_TEMPLATES_DIR", "Templates");
  if (token == "{%PROFILE%}") return home();
  if (token == "{%APPDATA%}") return platform::applicationDataFolder();
  if (token == "{%STARTUP%}") {
    const auto config = platform::applicationDataFolder();
    return config ? std::optional<fs::path>(*config / "autostart") : std::nullopt;
  }
  // Shared by the tokens below that lie in the user's data folder; it is empty when neither the
  // variable nor HOME is usable, hence the checks before it is dereferenced.
  const auto data = baseFolder("XDG_DATA_HOME", ".local/share");
  if (token == "{%LOCAL_APPDATA%}") return data;
  if (token == "{%FONTS%}") return data ? std::optional<fs::path>(*data / "fonts") : std::nullopt;
  if (token == "{%PROGRAMS%}" || token == "{%STARTMENU%}")
    return data ? std::optional<fs::path>(*data / "applications") : std::nullopt;
  if (token == "{%INTERNET_CACHE%}") return baseFolder("XDG_CACHE_HOME", ".cache");
  // The system-wide folders have absolute fallbacks, so they resolve without a home folder too.
  if (token == "{%COMMON_APPDATA%}") return firstListed("XDG_CONFIG_DIRS", "/etc/xdg");
  if (token == "{%COMMON_STARTUP%}") return firstListed("XDG_CONFIG_DIRS", "/etc/xdg") / "autostart";
  if (token == "{%COMMON_PROGRAMS%}" || token == "{%COMMON_STARTMENU%}")
    return firstListed("XDG_DATA_DIRS", "/usr/share") / "applications";
  // Tokens that are in the table but have no branch above end here.
  return std::nullopt;
}

}  // namespace

bool isFolderPlaceholder(std::string_view token) {
  return std::find(kFolderTokens.begin(), kFolderTokens.end(), token) != kFolderTokens.end();
}

std::optional<std::string> folderPlaceholderValue(std::string_view token) {
  if (!isFolderPlaceholder(token)) return std::nullopt;
  const auto folder = folderOf(token);
  if (!folder) return std::nullopt;
  return folder->string();
}

std::optional<std::string> environmentValue(std::string_view name) {
  // An entry such as "=x" has an empty name and would match an empty request in the loop below.
  if (name.empty()) return std::nullopt;
  // getenv needs a terminating null, which a string_view does not promise.
  const std::string exact(name);
  if (const char* value = std::getenv(exact.c_str())) return std::string(value);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    // Split at the first '=', so a value may hold more of them: "Opts=a=b" gives the name "Opts"
    // and the value "a=b".
    const std::size_t equals = variable.find('=');
    if (equals != std::string_view::npos && platform::equalsIgnoringAsciiCase(variable.substr(0, equals), name))
      return std::string(variable.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace updater

/*
 * Joins scheme file paths as plain text and tests language names for characters that could lead
 * out of the folder.
 */
#include "articles/SchemeFile.h"

#include "platform/ProgramPaths.h"

#include <string>

namespace articles {

std::filesystem::path defaultSchemeFolder() { return platform::programFolder() / kSchemeFolderName; }

bool isBareSchemeName(std::string_view name) {
  if (!name.empty() && name.front() == '.') return false;
  // The length 3 is given because a plain C string would end before the NUL.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::filesystem::path schemeFilePath(const std::filesystem::path& folder, std::string_view name) {
  std::string text = folder.string();
  text += '/';
  text += name;
  text += kSchemeFileExtension;
  return std::filesystem::path(text);
}

}  // namespace articles

#pragma once
// Where the scheme file of a code language lies: "<program folder>/Scheme/<name>.xml".
// The language name comes from the article database, so it is used in a path only when
// it is a bare file name.

#include <filesystem>
#include <string_view>

namespace articles {

inline constexpr const char* kSchemeFolderName = "Scheme";
inline constexpr const char* kSchemeFileExtension = ".xml";

// The Scheme folder beside the running program.
std::filesystem::path defaultSchemeFolder();

// True when the name can only address a file directly inside the scheme folder: no '/',
// '\' or NUL, and no leading '.' (which also keeps hidden files and ".." out). The empty
// name is bare: it addresses the file ".xml".
bool isBareSchemeName(std::string_view name);

// The folder, a '/', the name and ".xml", joined as text (no extension is replaced or
// stripped: "a.b" gives "a.b.xml"). Callers check isBareSchemeName first.
std::filesystem::path schemeFilePath(const std::filesystem::path& folder, std::string_view name);

}  // namespace articles

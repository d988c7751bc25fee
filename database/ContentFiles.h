#pragma once
// Article content travels between the editor and the database as files, byte for byte.

#include <filesystem>
#include <string>
#include <string_view>

namespace database {

// The three files of one article's content, as a load writes them and a save reads them.
struct ContentFiles {
  std::filesystem::path html;
  std::filesystem::path richText;
  std::filesystem::path code;
};

// Reads a whole regular file; false when it is missing, not a regular file, or unreadable.
bool readContentFile(const std::filesystem::path& path, std::string& bytes);

// Writes the bytes as the file's whole content, truncating it in place (its mode stays)
// or creating it; false when opening, any write or the close fails.
bool writeContentFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace database

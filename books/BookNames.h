#pragma once
// Names of book files: the file-name part of a stored path, lower-casing by Unicode rules,
// and which books are RFC texts (they open in the RFC reader).

#include <string>

namespace books {

// The text after the last '/' (the whole path when it has none).
std::string fileNamePart(const std::string& path);

// Lower-cased by Unicode rules (as the article search lower-cases).
std::string lowerCase(const std::string& text);

// Whether the path's file name, lower-cased, is an RFC text's: "rfc", one to four digits,
// any one character, "txt", and nothing else ("rfc2616.txt", "RFC868.TXT", "rfc10xtxt").
// Folders named like one do not count.
bool isRfcFileName(const std::string& path);

}  // namespace books

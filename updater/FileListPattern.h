#pragma once
// The file-name patterns of the file-list generator: ';'-separated items such as
// "*.dll;setup.exe", each compared with a file name part by part (split at '.') from the
// end, letters A to Z folded. The matcher is deliberately simple and never backtracks:
// '*' stops at the first text character equal to the pattern character after it, '?'
// stands for zero or one character, and a pattern that is used up matches whatever text
// is left ("txt" matches "txt2"). Time is linear in the lengths.

#include <string>
#include <string_view>
#include <vector>

namespace updater {

// The pieces between separators, in order: an empty piece before a leading separator and
// between two separators, none after a trailing separator, none for an empty text.
std::vector<std::string> splitPieces(std::string_view text, char separator);

// One pattern part against one name part, both already folded; an empty pattern matches.
bool MatchWildcard(std::string_view pattern, std::string_view text);

// True when any item of the list matches the file name. An empty list, and an empty item
// (";;" or a leading ';'), match nothing.
bool MatchPattern(std::string_view name, std::string_view list);

}  // namespace updater

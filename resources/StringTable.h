#pragma once
// The string table: every user-visible text of the main program, looked up by its id.

#include <string>

namespace res {

// The text of the string `id`, or nullptr when the table has no such entry.
const char* findString(int id);

// The text of the string `id`, or "" when the table has no such entry.
std::string loadString(int id);

}  // namespace res

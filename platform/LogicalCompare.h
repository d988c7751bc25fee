#pragma once
// The "logical" order of names and version texts that file managers use: runs of
// digits compare as numbers (1.2.9 before 1.2.10), other characters compare ignoring
// ASCII case. Independent of the locale.

#include <string_view>

namespace platform {

// Negative, zero or positive as `left` sorts before, with or after `right`.
int compareLogically(std::string_view left, std::string_view right);

}  // namespace platform

#pragma once
// How the section headings nest in the reader's section tree.

#include <string>
#include <vector>

namespace rfc {

// The nesting level of a heading, from its dots: "1." is 0, "2.1." and "2.1" are 1,
// "2.1.3" is 2. When the character before the last dot is not a digit, that dot
// belongs to the title and the level is the dot count minus 2.
int sectionLevel(const std::string& heading);

// For each heading (by level, in order) the index of its parent heading, or -1 for
// the root. A deeper heading hangs under the previous one however many levels it
// skips; a shallower one climbs up by the difference plus one, stopping at the root.
std::vector<int> sectionParents(const std::vector<int>& levels);

}  // namespace rfc

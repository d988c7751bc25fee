/*
 * Turns numbered headings into a tree: sectionLevel derives a depth from a heading's dots, and
 * sectionParents walks those depths once, linking each heading to an earlier one or to the root.
 */
#include "rfc/SectionOutline.h"

#include <algorithm>

namespace rfc {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int sectionLevel(const std::string& heading) {
  const auto dots = static_cast<int>(std::count(heading.begin(), heading.end(), '.'));
  const auto last = heading.rfind('.');
  if (last == std::string::npos) return dots;
  const char before = last > 0 ? heading[last - 1] : '\0';
  const char after = last + 1 < heading.size() ? heading[last + 1] : '\0';
  // "1. Foo etc." has two dots, the last after a letter, so its level is 0.
  if (!isDigit(before)) return dots - 2;
  if (isDigit(after)) return dots;
  return dots - 1;
}

std::vector<int> sectionParents(const std::vector<int>& levels) {
  std::vector<int> parents;
  parents.reserve(levels.size());
  // With no previous item, the first heading lands at the root whatever its level.
  int previousLevel = 0;
  int previousItem = -1;
  const auto parentOf = [&parents](int item) { return item < 0 ? -1 : parents[static_cast<std::size_t>(item)]; };
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int level = levels[i];
    int parent = -1;
    if (level == previousLevel) {
      parent = parentOf(previousItem);
    } else if (level < previousLevel) {
      parent = previousItem;
      // Levels 0, 1, 2, 0: the last climbs three steps from item 2, through 1 and 0, to -1.
      for (int step = 0; step < previousLevel - level + 1; ++step) parent = parentOf(parent);
    } else {
      parent = previousItem;
    }
    parents.push_back(parent);
    previousItem = static_cast<int>(i);
    previousLevel = level;
  }
  return parents;
}

}  // namespace rfc

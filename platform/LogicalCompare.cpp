/*
 * Compares two texts in step, each with its own index, because equal numbers may take up different
 * lengths. Where both sides stand at a digit, whole runs are compared as numbers; otherwise single
 * bytes are compared with ASCII case folded. The first difference decides, and if there is none,
 * the text with something left sorts after.
 */
#include "platform/LogicalCompare.h"

namespace platform {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char foldCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// The digit run starting at `position`, without its leading zeros; moves past the run.
std::string_view takeNumber(std::string_view text, std::size_t& position) {
  const std::size_t start = position;
  while (position < text.size() && isDigit(text[position])) ++position;
  std::string_view run = text.substr(start, position - start);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

// Numbers of any length: the longer one (without leading zeros) is larger.
int compareNumbers(std::string_view left, std::string_view right) {
  // Digit counts settle it without converting, so nothing can overflow: "10" is longer than "9"
  // and larger. At equal length, text order is number order.
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  const int order = left.compare(right);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

int compareLogically(std::string_view left, std::string_view right) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < left.size() && j < right.size()) {
    if (isDigit(left[i]) && isDigit(right[j])) {
      const int order = compareNumbers(takeNumber(left, i), takeNumber(right, j));
      if (order != 0) return order;
      // Both indexes are already past their runs. Leading zeros leave no trace, so "a01" and "a1"
      // compare equal though the texts differ.
      continue;
    }
    const unsigned char a = foldCase(left[i]);
    const unsigned char b = foldCase(right[j]);
    if (a != b) return a < b ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < left.size()) return 1;
  if (j < right.size()) return -1;
  return 0;
}

}  // namespace platform

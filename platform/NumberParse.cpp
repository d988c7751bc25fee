#include "platform/NumberParse.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Takes an optional sign off the front; answers true for '-'.
bool takeSign(std::string_view& text) {
  if (text.empty()) return false;
  if (text.front() == '+' || text.front() == '-') {
    bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
  }
  return false;
}

// The value of an out-of-range decimal, clamped as strtod clamps it, free of the C locale.
double outOfRangeValue(std::string_view digits) {
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  if (cLocale == nullptr) return 0.0;
  const std::string terminated(digits);
  return ::strtod_l(terminated.c_str(), nullptr, cLocale);
}

}  // namespace

int parseLeadingInt(std::string_view text) {
  text = skipBlanks(text);
  bool negative = takeSign(text);
  std::int64_t value = 0;
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value >= limit) value = limit;  // further digits keep it clamped
  }
  return static_cast<int>(negative ? -value : value);
}

std::int64_t parseLeadingInt64(std::string_view text) {
  text = skipBlanks(text);
  bool negative = takeSign(text);
  // Accumulated as a magnitude, which holds the one value beyond INT64_MAX (-INT64_MIN).
  const std::uint64_t limit =
      negative ? static_cast<std::uint64_t>(INT64_MAX) + 1 : static_cast<std::uint64_t>(INT64_MAX);
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(value);
  return value == limit ? INT64_MIN : -static_cast<std::int64_t>(value);
}

double parseLeadingDouble(std::string_view text) {
  text = skipBlanks(text);
  bool negative = takeSign(text);
  if (text.empty() || text.front() == '+' || text.front() == '-') return 0.0;
  double value = 0.0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return 0.0;
  // Out of range: from_chars leaves value alone and does not say which way; the "C"
  // locale's strtod gives the clamped magnitude (infinity, or zero on underflow).
  if (result.ec == std::errc::result_out_of_range) value = outOfRangeValue(text.substr(0, result.ptr - text.data()));
  return negative ? -value : value;
}

bool parseLeadingHex(std::string_view text, unsigned long& value) {
  text = skipBlanks(text);
  bool negative = takeSign(text);
  auto isHexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
  // "0x" counts as a prefix only when a digit follows; otherwise the "0" alone is read.
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && isHexDigit(text[2]))
    text.remove_prefix(2);
  unsigned long parsed = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
  if (result.ptr == text.data()) return false;
  if (result.ec == std::errc::result_out_of_range) parsed = ULONG_MAX;
  value = negative ? (0UL - parsed) : parsed;
  return true;
}

}  // namespace platform

#include "books/ExtensionList.h"

#include "books/BookNames.h"

#include <algorithm>
#include <string_view>

namespace books {

ExtensionList::ExtensionList(const std::string& filter) {
  const std::string lowered = lowerCase(filter);
  std::string::size_type start = 0;
  while (start <= lowered.size()) {
    std::string::size_type end = lowered.find(';', start);
    if (end == std::string::npos) end = lowered.size();
    if (end > start) m_tokens.push_back(lowered.substr(start, end - start));
    start = end + 1;
  }
}

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A lower-cased token against an extension as it is in the name.
bool equalsLowered(const std::string& token, std::string_view extension) {
  return token.size() == extension.size() &&
         std::equal(token.begin(), token.end(), extension.begin(), [](char t, char e) { return t == asciiLower(e); });
}

}  // namespace

bool ExtensionList::matches(const std::string& fileName) const {
  // Called for every file of an import: the name is looked at in place, not copied.
  const std::string::size_type slash = fileName.rfind('/');
  const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string::size_type dot = fileName.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return false;
  const std::string_view extension = std::string_view(fileName).substr(dot);
  // ASCII lower-cases byte by byte as the Unicode rules would; only other text needs them.
  if (isAscii(extension))
    return std::any_of(m_tokens.begin(), m_tokens.end(),
                       [extension](const std::string& token) { return equalsLowered(token, extension); });
  const std::string lowered = lowerCase(std::string(extension));
  return std::find(m_tokens.begin(), m_tokens.end(), lowered) != m_tokens.end();
}

}  // namespace books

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

// ASCII text lower-cases byte by byte, as the Unicode rules would; only other text needs them.
std::string lowerCaseExtension(std::string_view extension) {
  std::string lowered(extension);
  for (char& c : lowered) {
    if (static_cast<unsigned char>(c) >= 0x80) return lowerCase(std::string(extension));
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

}  // namespace

bool ExtensionList::matches(const std::string& fileName) const {
  // Called for every file of an import: the name is looked at in place, not copied.
  const std::string::size_type slash = fileName.rfind('/');
  const std::string::size_type nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string::size_type dot = fileName.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return false;
  const std::string extension = lowerCaseExtension(std::string_view(fileName).substr(dot));
  return std::find(m_tokens.begin(), m_tokens.end(), extension) != m_tokens.end();
}

}  // namespace books

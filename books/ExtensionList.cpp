#include "books/ExtensionList.h"

#include "books/BookNames.h"

#include <algorithm>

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

bool ExtensionList::matches(const std::string& fileName) const {
  const std::string name = fileNamePart(fileName);
  const std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = lowerCase(name.substr(dot));
  return std::find(m_tokens.begin(), m_tokens.end(), extension) != m_tokens.end();
}

}  // namespace books

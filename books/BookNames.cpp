#include "books/BookNames.h"

#include <QString>

#include <boost/regex.hpp>

namespace books {

std::string fileNamePart(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lowerCase(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

bool isRfcFileName(const std::string& path) {
  // Matched on wide characters: on UTF-8 bytes the '.' would match one byte of a longer
  // character only.
  static const boost::wregex pattern(L"rfc[\\d]{1,4}.txt");
  const std::wstring name = QString::fromStdString(fileNamePart(path)).toLower().toStdWString();
  return boost::regex_match(name, pattern);
}

}  // namespace books

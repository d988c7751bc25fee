#pragma once
// Statements that carry only ids are made from fixed texts whose %1%, %2% placeholders
// take decimal integers, written the same whatever the program's locale.

#include <boost/format.hpp>
#include <locale>
#include <string>

namespace database {

template <typename... Ids>
std::string statementText(const char* format, Ids... ids) {
  boost::format text(format, std::locale::classic());
  (text % ... % ids);
  return text.str();
}

}  // namespace database

#pragma once
// The XML "Name" rule, for names given to new elements, attributes and processing
// instructions. Bytes of multi-byte UTF-8 characters are accepted as name characters.

#include <string_view>

namespace xmlstore {

bool isValidXmlName(std::string_view name);

}  // namespace xmlstore

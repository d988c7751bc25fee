/*
 * Checks names byte by byte, with a stricter rule for the first byte: "a1" passes, "1a" does not.
 */
#include "xmlstore/XmlName.h"

namespace xmlstore {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Where char is signed, these bytes are negative, so without the cast the comparison would never
// hold.
bool isNonAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool isNameStart(char c) { return isAsciiLetter(c) || c == '_' || c == ':' || isNonAscii(c); }

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

}  // namespace

bool isValidXmlName(std::string_view name) {
  if (name.empty() || !isNameStart(name.front())) return false;
  for (char c : name)
    if (!isNameChar(c)) return false;
  return true;
}

}  // namespace xmlstore

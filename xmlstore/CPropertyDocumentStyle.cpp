// Style strings of property documents: "fore:#0000ff, back:#ffffff, font:Courier New,
// size:10, bold, notitalic". Items are split at ',' only; "name:value" items keep
// further ':' in the value; a bare item is a flag, "notflag" one set to false. The
// first item of a name wins. The parsed items of the last key asked are cached.

#include "xmlstore/CPropertyDocument.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/tokenizer.hpp>
#include <exception>

using boost::logic::indeterminate;
using boost::logic::tribool;

namespace {

std::pair<std::string, std::string> splitItem(const std::string& token) {
  std::pair<std::string, std::string> item;
  const std::size_t colon = token.find(':');
  if (colon != std::string::npos) {
    item = {token.substr(0, colon), token.substr(colon + 1)};
  } else if (token.size() > 3 && token.compare(0, 3, "not") == 0) {
    item = {token.substr(3), "false"};  // tested before trimming: " notbold" is a flag
  } else {
    item = {token, "true"};
  }
  boost::algorithm::trim(item.first);
  boost::algorithm::trim(item.second);
  return item;
}

}  // namespace

bool CPropertyDocument::ParseStyle(const std::string& key) {
  if (key == m_parsedStyleKey) return true;
  const std::string text = GetString(key);  // an XML error leaves the cache as it was
  m_parsedStyleKey = key;
  m_styleMap.clear();
  try {
    boost::tokenizer<boost::char_separator<char>> tokens(text, boost::char_separator<char>(","));
    for (const std::string& token : tokens) m_styleMap.insert(splitItem(token));  // keeps the first
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

const std::string* CPropertyDocument::FindStyleItem(const std::string& key, const std::string& name) {
  if (!ParseStyle(key)) return nullptr;
  auto found = m_styleMap.find(name);
  return found == m_styleMap.end() ? nullptr : &found->second;
}

xmlstore::Colour CPropertyDocument::GetStyleFore(const std::string& key) {
  const std::string* item = FindStyleItem(key, "fore");
  return item ? xmlstore::colourFromText(*item) : xmlstore::kColourBlack;
}

xmlstore::Colour CPropertyDocument::GetStyleBack(const std::string& key) {
  const std::string* item = FindStyleItem(key, "back");
  return item ? xmlstore::colourFromText(*item) : xmlstore::kColourWhite;
}

std::string CPropertyDocument::GetStyleFont(const std::string& key) {
  const std::string* item = FindStyleItem(key, "font");
  return item ? *item : std::string();
}

tribool CPropertyDocument::GetStyleCase(const std::string& key) {
  const std::string* item = FindStyleItem(key, "case");
  if (!item) return indeterminate;
  return tribool(*item != "l");
}

int CPropertyDocument::GetStyleSize(const std::string& key) {
  const std::string* item = FindStyleItem(key, "size");
  if (!item) return -1;
  try {
    return boost::lexical_cast<int>(*item);
  } catch (const boost::bad_lexical_cast&) {
    return -1;
  }
}

tribool CPropertyDocument::GetStyleFlag(const std::string& key, const std::string& name) {
  const std::string* item = FindStyleItem(key, name);
  if (!item) return indeterminate;
  return tribool(*item == "true");
}

tribool CPropertyDocument::GetStyleBold(const std::string& key) { return GetStyleFlag(key, "bold"); }
tribool CPropertyDocument::GetStyleItalic(const std::string& key) { return GetStyleFlag(key, "italic"); }
tribool CPropertyDocument::GetStyleEolFilled(const std::string& key) { return GetStyleFlag(key, "eolfilled"); }
tribool CPropertyDocument::GetStyleUnderlined(const std::string& key) { return GetStyleFlag(key, "underlined"); }
tribool CPropertyDocument::GetStyleVisible(const std::string& key) { return GetStyleFlag(key, "visible"); }
tribool CPropertyDocument::GetStyleChangeable(const std::string& key) { return GetStyleFlag(key, "changeable"); }

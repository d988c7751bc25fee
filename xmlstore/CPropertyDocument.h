#pragma once
// An XML file read as named values. A value is the text of the first node that an
// expression ("lastopend/articledatabase", "caret.width") selects below the root
// element; typed getters convert it and answer a default when nothing matches or the
// file did not load. Failures are silent: the getters then answer their defaults.
//
// Besides plain values, a value may be a style string ("fore:#0000ff,back:#ffffff,
// font:Courier New,size:10,bold,notitalic"), read with the GetStyle* accessors, or
// may refer to other values as $(name), expanded by GetExpandedValue.
//
// Used on one thread at a time; not copyable.

#include "xmlstore/CXmlDocumentWrapper.h"
#include "xmlstore/ColourValue.h"

#include <boost/logic/tribool.hpp>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CPropertyDocument {
 public:
  // Loads the per-user config.xml (LoadUserConfig); a failure leaves it empty.
  CPropertyDocument();
  ~CPropertyDocument();
  CPropertyDocument(const CPropertyDocument&) = delete;
  CPropertyDocument& operator=(const CPropertyDocument&) = delete;

  // Finds or creates the per-user config.xml (see UserConfigFile.h) and loads it.
  bool LoadUserConfig();
  // Loads the file at `path` when it is given and exists; otherwise (no path, or a
  // missing file) falls back to LoadUserConfig. Either way the style cache is dropped.
  bool LoadPropertyFile(const std::optional<std::filesystem::path>& path);

  // --- plain values. Expressions raise xmlstore::CXmlError when XPath rejects them.
  // True and the text in `out` when the expression matches (even an empty element);
  // false with `out` untouched otherwise.
  bool LookupString(const std::string& expression, std::string& out) const;
  // The text; "" when nothing matches.
  std::string GetString(const std::string& expression) const;
  // Leading integer of the text ("12px" is 12, " -5" is -5, "px" 0); 0 when nothing matches.
  int GetInt(const std::string& expression) const;
  // Leading decimal number, always with '.' as the point; 0.0 when nothing matches.
  double GetDouble(const std::string& expression) const;
  // True only for "true" in any case ("1" and "yes" are false).
  bool GetBool(const std::string& expression) const;
  // "#rrggbb" as a colour value (see ColourValue.h); 0 when absent or unscannable.
  xmlstore::Colour GetColour(const std::string& expression) const;
  // True when the expression selects a node, even one without text.
  bool HasValue(const std::string& expression) const;
  // Appends the text of every match, in document order, to `values` (not cleared first);
  // false, with `values` untouched, when nothing matches.
  bool GetStringList(const std::string& expression, std::vector<std::string>& values) const;

  // --- style strings: comma-separated items "name:value", "flag" or "notflag".
  // Parses the value at `key` into the style cache (one entry: asking the same key
  // again parses nothing). False only when splitting failed.
  bool ParseStyle(const std::string& key);
  // "fore" colour; 0 when absent or unscannable.
  xmlstore::Colour GetStyleFore(const std::string& key);
  // "back" colour; white when absent, 0 when present but unscannable.
  xmlstore::Colour GetStyleBack(const std::string& key);
  // "font" text; "" when absent.
  std::string GetStyleFont(const std::string& key);
  // "case": "l" is false, any other text true; indeterminate when absent.
  boost::logic::tribool GetStyleCase(const std::string& key);
  // "size" as an optionally signed decimal integer; -1 when absent or anything else.
  int GetStyleSize(const std::string& key);
  // The named item: true only for the exact text "true"; indeterminate when absent.
  boost::logic::tribool GetStyleFlag(const std::string& key, const std::string& name);
  boost::logic::tribool GetStyleBold(const std::string& key);
  boost::logic::tribool GetStyleItalic(const std::string& key);
  boost::logic::tribool GetStyleEolFilled(const std::string& key);
  boost::logic::tribool GetStyleUnderlined(const std::string& key);
  boost::logic::tribool GetStyleVisible(const std::string& key);
  boost::logic::tribool GetStyleChangeable(const std::string& key);

  // --- value expansion.
  // The value at `key` with every $(name) (name: letters, digits, '_' and '.') replaced
  // by the expanded value at that name; a missing or unusable name gives "". Always
  // ends: a name already being expanded gives "", and the result, the work and the depth
  // per call are bounded (kExpansionLengthCap, kExpansionLookupBudget, kExpansionDepthLimit): past a bound the text
  // built so far is returned, cut at the cap. "" when the value is empty or missing.
  std::string GetExpandedValue(const std::string& key) const;

  static constexpr std::size_t kExpansionLengthCap = 1u << 20;   // bytes
  static constexpr std::size_t kExpansionLookupBudget = 100000;  // value reads per call
  static constexpr std::size_t kExpansionDepthLimit = 256;       // references inside references

 private:
  std::optional<std::string> FirstText(const std::string& expression) const;
  const std::string* FindStyleItem(const std::string& key, const std::string& name);

  CXmlDocumentWrapper m_document;
  std::string m_parsedStyleKey;
  std::map<std::string, std::string> m_styleMap;
};

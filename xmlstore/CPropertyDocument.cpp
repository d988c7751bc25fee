/*
 * Answers typed questions about a loaded XML document by evaluating an expression below its root
 * element. The getters for single values go through FirstText, whose empty optional means no root
 * or no match, and turn that into their own default. HasValue and GetStringList query the root
 * themselves, as they need no text or more than one. Loading replaces what later lookups see.
 */
#include "xmlstore/CPropertyDocument.h"

#include "platform/AsciiText.h"
#include "platform/NumberParse.h"
#include "xmlstore/CXmlNodeListWrapper.h"
#include "xmlstore/CXmlNodeWrapper.h"
#include "xmlstore/UserConfigFile.h"

namespace fs = std::filesystem;

CPropertyDocument::CPropertyDocument() { LoadUserConfig(); }

CPropertyDocument::~CPropertyDocument() = default;

bool CPropertyDocument::LoadUserConfig() {
  const std::optional<fs::path> file = xmlstore::prepareUserConfigFile();
  if (!file) {
    m_document.LoadXML("");  // drop any earlier content: the getters answer defaults
    return false;
  }
  return m_document.Load(*file);
}

bool CPropertyDocument::LoadPropertyFile(const std::optional<fs::path>& path) {
  // The style cache is keyed by expression, not by file, so a key parsed before would otherwise
  // still answer from the previous document.
  m_parsedStyleKey.clear();
  m_styleMap.clear();
  std::error_code ec;
  // Passing the error code keeps exists from throwing; a path that cannot be checked counts as
  // missing. A file that exists but fails to load returns false here, without the fallback.
  if (path && !path->empty() && fs::exists(*path, ec)) return m_document.Load(*path);
  return LoadUserConfig();
}

std::optional<std::string> CPropertyDocument::FirstText(const std::string& expression) const {
  CXmlNodeWrapper root(m_document.GetDocumentElement());
  if (!root.IsValid()) return std::nullopt;
  CXmlNodeListWrapper matches(root.SelectNodes(expression));
  // No match must stay distinct from a matching empty element, which yields an empty string;
  // LookupString relies on the difference.
  if (matches.GetCount() == 0) return std::nullopt;
  return (*matches.Begin()).GetText();
}

bool CPropertyDocument::LookupString(const std::string& expression, std::string& out) const {
  std::optional<std::string> text = FirstText(expression);
  if (!text) return false;
  out = std::move(*text);
  return true;
}

std::string CPropertyDocument::GetString(const std::string& expression) const {
  // An absent value and an empty one look alike here; LookupString or HasValue tells them apart.
  return FirstText(expression).value_or("");
}

int CPropertyDocument::GetInt(const std::string& expression) const {
  std::optional<std::string> text = FirstText(expression);
  return text ? platform::parseLeadingInt(*text) : 0;
}

double CPropertyDocument::GetDouble(const std::string& expression) const {
  std::optional<std::string> text = FirstText(expression);
  return text ? platform::parseLeadingDouble(*text) : 0.0;
}

bool CPropertyDocument::GetBool(const std::string& expression) const {
  std::optional<std::string> text = FirstText(expression);
  return text && platform::equalsIgnoringAsciiCase(*text, "true");
}

xmlstore::Colour CPropertyDocument::GetColour(const std::string& expression) const {
  std::optional<std::string> text = FirstText(expression);
  return text ? xmlstore::colourFromText(*text) : xmlstore::kColourBlack;
}

bool CPropertyDocument::HasValue(const std::string& expression) const {
  CXmlNodeWrapper root(m_document.GetDocumentElement());
  return root.IsValid() && static_cast<bool>(root.SelectNode(expression));
}

bool CPropertyDocument::GetStringList(const std::string& expression, std::vector<std::string>& values) const {
  CXmlNodeWrapper root(m_document.GetDocumentElement());
  if (!root.IsValid()) return false;
  CXmlNodeListWrapper matches(root.SelectNodes(expression));
  if (matches.GetCount() == 0) return false;
  // Appends after what the caller already holds: "a" with matches "b" and "c" becomes "a", "b",
  // "c".
  for (auto it = matches.Begin(); it != matches.End(); ++it) values.push_back((*it).GetText());
  return true;
}

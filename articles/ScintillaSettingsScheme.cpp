// A language's scheme file: lexer, keyword lists and lexer styles.
#include "articles/ScintillaMessages.h"
#include "articles/ScintillaSettings.h"

#include <string>
#include <system_error>

namespace articles {

namespace {

// Styles 0 to 129 may come from a scheme.
constexpr int kSchemeStyleCount = 130;
// Keyword list 0 is "keywords"; lists 2 to 9 are "keywords.N" ("keywords.1" is not read).
constexpr int kFirstNumberedKeywordList = 2;
constexpr int kLastNumberedKeywordList = 9;

}  // namespace

bool ScintillaSettings::ApplyScheme(const std::string& language) {
  if (!isBareSchemeName(language)) return false;
  const std::filesystem::path path = schemeFilePath(m_schemeFolder, language);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  if (!m_document.LoadPropertyFile(path)) return false;
  ApplyLexer();
  ApplyKeywords();
  ApplySchemeStyles();
  Send(sci::kColourise, 0, -1);
  return true;
}

void ScintillaSettings::ApplyLexer() { SendText(sci::kSetLexerLanguage, 0, m_document.GetString("lexer")); }

void ScintillaSettings::ApplyKeywords() {
  const std::string primary = m_document.GetExpandedValue("keywords");
  if (!primary.empty()) SendText(sci::kSetKeywords, 0, primary);
  for (int list = kFirstNumberedKeywordList; list <= kLastNumberedKeywordList; ++list) {
    const std::string words = m_document.GetExpandedValue("keywords." + std::to_string(list));
    if (!words.empty()) SendText(sci::kSetKeywords, static_cast<std::uintptr_t>(list), words);
  }
}

void ScintillaSettings::ApplySchemeStyles() {
  for (int style = 0; style < kSchemeStyleCount; ++style) {
    if (m_document.HasValue("style." + std::to_string(style))) ApplyStyle(m_document, style);
  }
}

}  // namespace articles

// The look of one style from a style string, and the fold margin's markers.
#include "articles/ScintillaMessages.h"
#include "articles/ScintillaSettings.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace articles {

namespace {

// 1 or 0 for a style attribute that says true or false; nothing when it is absent.
std::optional<std::intptr_t> flagValue(boost::logic::tribool flag) {
  // An indeterminate tribool also converts to false, so without this test an absent attribute
  // would be sent as 0 and switch the flag off.
  if (boost::logic::indeterminate(flag)) return std::nullopt;
  return flag ? 1 : 0;
}

// Unlike the flags, an absent case still yields a value, mixed case, so restyling clears an
// earlier upper or lower setting.
std::intptr_t caseValue(boost::logic::tribool upper) {
  if (boost::logic::indeterminate(upper)) return sci::kCaseMixed;
  return upper ? sci::kCaseUpper : sci::kCaseLower;
}

struct FoldMarkerRow {
  int marker;
  std::array<int, 4> symbols;  // "arrow", "plus", "circle", any other name
};

// Each row's symbols follow the column order of foldMarkerColumn; change both together. "arrow"
// and "plus" differ only in the first two rows and share symbol 5 in the rest.
constexpr std::array<FoldMarkerRow, 7> kFoldMarkers = {{
    {sci::kMarkNumFolderOpen, {6, 7, 20, 14}},
    {sci::kMarkNumFolder, {2, 8, 18, 12}},
    {sci::kMarkNumFolderSub, {5, 5, 9, 9}},
    {sci::kMarkNumFolderTail, {5, 5, 16, 10}},
    {sci::kMarkNumFolderEnd, {5, 5, 19, 13}},
    {sci::kMarkNumFolderOpenMid, {5, 5, 21, 15}},
    {sci::kMarkNumFolderMidTail, {5, 5, 17, 11}},
}};

// The match is exact and case-sensitive, so an empty or misspelt name falls to the last column.
std::size_t foldMarkerColumn(const std::string& styleName) {
  if (styleName == "arrow") return 0;
  if (styleName == "plus") return 1;
  if (styleName == "circle") return 2;
  return 3;
}

}  // namespace

// An empty font or a size of 0 or less sends nothing, which leaves the style's current font or
// size in place.
void ScintillaSettings::ApplyStyle(CPropertyDocument& document, int style) {
  const std::string key = "style." + std::to_string(style);
  const auto number = static_cast<std::uintptr_t>(style);
  const std::string font = document.GetStyleFont(key);
  if (!font.empty()) SendText(sci::kStyleSetFont, number, font);
  const int size = document.GetStyleSize(key);
  if (size > 0) Send(sci::kStyleSetSize, number, size);
  // Both colours are sent unconditionally, so whatever the getters return for a style string
  // without colours replaces the current ones.
  Send(sci::kStyleSetFore, number, static_cast<std::intptr_t>(document.GetStyleFore(key)));
  Send(sci::kStyleSetBack, number, static_cast<std::intptr_t>(document.GetStyleBack(key)));
  const std::pair<unsigned, boost::logic::tribool> flags[] = {
      {sci::kStyleSetBold, document.GetStyleBold(key)},
      {sci::kStyleSetItalic, document.GetStyleItalic(key)},
      {sci::kStyleSetUnderline, document.GetStyleUnderlined(key)},
      {sci::kStyleSetEolFilled, document.GetStyleEolFilled(key)},
      {sci::kStyleSetVisible, document.GetStyleVisible(key)},
      {sci::kStyleSetChangeable, document.GetStyleChangeable(key)},
  };
  // Attributes the style string leaves out are skipped and keep their state in the editor.
  for (const auto& [message, flag] : flags) {
    if (const auto value = flagValue(flag)) Send(message, number, *value);
  }
  Send(sci::kStyleSetCase, number, caseValue(document.GetStyleCase(key)));
}

// Picks one column for all seven markers: "plus" gives column 1, so kMarkNumFolderOpen gets symbol
// 7 and kMarkNumFolder symbol 8.
void ScintillaSettings::DefineFoldMarkers(const std::string& styleName) {
  const std::size_t column = foldMarkerColumn(styleName);
  for (const FoldMarkerRow& row : kFoldMarkers) {
    const auto marker = static_cast<std::uintptr_t>(row.marker);
    Send(sci::kMarkerDefine, marker, row.symbols[column]);
    Send(sci::kMarkerSetFore, marker, sci::kColourWhite);
    Send(sci::kMarkerSetBack, marker, sci::kColourGrey);
  }
}

}  // namespace articles

/*
 * Loads a property file into m_document and turns its values into messages for the editing
 * component, handed one by one to the m_sender callable. Apply drives it: once the file has
 * loaded, it resets the component's styles and then runs the group methods in a fixed order. Plain
 * values travel through tables of key, reading and message number; where a method supplies a
 * second argument, a limit or text, it calls Send, SendText or SendTexts itself. The answers to
 * these messages are not looked at, so Apply reports only a failed load.
 */
#include "articles/ScintillaSettings.h"

#include "articles/ScintillaMessages.h"

#include <algorithm>
#include <string>
#include <utility>

namespace articles {

namespace {

// Fills a number into a key pattern: "margin.%1%.width" with 2 gives "margin.2.width". The pattern
// must contain "%1%"; without it find returns npos and replace throws std::out_of_range.
std::string numberedKey(const char* pattern, int number) {
  std::string key(pattern);
  key.replace(key.find("%1%"), 3, std::to_string(number));
  return key;
}

}  // namespace

ScintillaSettings::ScintillaSettings(ScintillaSender sender, std::filesystem::path schemeFolder)
    : m_sender(std::move(sender)), m_schemeFolder(std::move(schemeFolder)) {}

// Sends two numbers and hands back the component's answer. Both text pointers stay null, which
// tells the receiver to use the numbers.
std::intptr_t ScintillaSettings::Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  ScintillaMessage sent;
  sent.id = message;
  sent.wParam = wParam;
  sent.lParam = lParam;
  return m_sender(sent);
}

// Lends the string's own buffer to the sender, so the receiver must finish with it before
// returning. A receiver that expects zero-terminated text sees it only up to the first zero byte.
void ScintillaSettings::SendText(unsigned message, std::uintptr_t wParam, const std::string& text) {
  ScintillaMessage sent;
  sent.id = message;
  sent.wParam = wParam;
  sent.lText = text.c_str();
  m_sender(sent);
}

void ScintillaSettings::SendTexts(unsigned message, const std::string& first, const std::string& second) {
  ScintillaMessage sent;
  sent.id = message;
  sent.wText = first.c_str();
  sent.lText = second.c_str();
  m_sender(sent);
}

// Brings a setting to the one number type messages carry: a bool becomes exactly 1 or 0, while
// integers and colours pass as they are.
std::intptr_t ScintillaSettings::Read(const char* key, Reading reading) const {
  switch (reading) {
    case Reading::kBool:
      return m_document.GetBool(key) ? 1 : 0;
    case Reading::kInt:
      return m_document.GetInt(key);
    case Reading::kColour:
      return static_cast<std::intptr_t>(m_document.GetColour(key));
  }
  return 0;
}

// Sends the rows in their written order, each value in wParam with lParam left 0. A negative
// integer wraps round, so -1 arrives as the largest std::uintptr_t and becomes -1 again when cast
// back to a signed type. A value that belongs in lParam needs a direct Send.
void ScintillaSettings::ApplyValueRows(std::initializer_list<ValueRow> rows) {
  for (const ValueRow& row : rows) Send(row.message, static_cast<std::uintptr_t>(Read(row.key, row.reading)));
}

// A failed load returns before the first message, so the editor keeps its present look and the
// caller can go on using it.
bool ScintillaSettings::Apply(const std::optional<std::filesystem::path>& settingsPath) {
  if (!m_document.LoadPropertyFile(settingsPath)) return false;
  // Order matters: the default style goes back to its initial state first, because kStyleClearAll
  // copies it to all other styles. Swapped, the old default would spread instead. The third
  // message clears the styling already stored with the text.
  Send(sci::kStyleResetDefault);
  Send(sci::kStyleClearAll);
  Send(sci::kClearDocumentStyle);
  ApplyScrollSettings();
  ApplyWhitespaceSettings();
  ApplyMouseSettings();
  ApplyEolSettings();
  ApplyCommonStyles();
  ApplyCaretSettings();
  ApplySelectionSettings();
  ApplyHotspotSettings();
  ApplyMarginSettings();
  ApplyTabSettings();
  ApplyPrintSettings();
  ApplyFoldSettings();
  ApplyWrapSettings();
  ApplyMiscSettings();
  return true;
}

void ScintillaSettings::ApplyScrollSettings() {
  ApplyValueRows({{"scroll.h.scrollbar.visible", Reading::kBool, sci::kSetHScrollBar},
                  {"scroll.v.scrollbar.visible", Reading::kBool, sci::kSetVScrollBar},
                  {"scroll.x.offset", Reading::kInt, sci::kSetXOffset}});
  // The component aborts the process on a scroll width below 1; it keeps its own then.
  const int scrollWidth = m_document.GetInt("scroll.width");
  if (scrollWidth > 0) Send(sci::kSetScrollWidth, static_cast<std::uintptr_t>(scrollWidth));
  ApplyValueRows({{"scroll.endatlastline", Reading::kBool, sci::kSetEndAtLastLine}});
}

void ScintillaSettings::ApplyWhitespaceSettings() {
  ApplyValueRows({{"whitespace.view", Reading::kBool, sci::kSetViewWs},
                  {"whitespace.use.colour.fore", Reading::kColour, sci::kSetWhitespaceFore},
                  {"whitespace.use.colour.back", Reading::kInt, sci::kSetWhitespaceBack}});
}

void ScintillaSettings::ApplyMouseSettings() {
  ApplyValueRows({{"mouse.down.capture", Reading::kBool, sci::kSetMouseDownCaptures}});
}

void ScintillaSettings::ApplyEolSettings() {
  ApplyValueRows(
      {{"line.eol.mode", Reading::kBool, sci::kSetEolMode}, {"line.eol.view", Reading::kBool, sci::kSetViewEol}});
}

void ScintillaSettings::ApplyCommonStyles() {
  Send(sci::kStyleClearAll);
  ApplyValueRows({{"text.style.bits", Reading::kInt, sci::kSetStyleBits}});
  // Style numbers beyond the component's range would make it allocate (and this loop
  // walk) as many styles as the number says.
  const int start = std::max(m_document.GetInt("style.common.start"), 0);
  // With -5 and 1000 in the file the loop covers 0 to 255, both ends included; a start above the
  // end applies no style.
  const int end = std::min(m_document.GetInt("style.common.end"), sci::kStyleMax);
  for (int style = start; style <= end; ++style) ApplyStyle(m_document, style);
}

void ScintillaSettings::ApplyCaretSettings() {
  ApplyValueRows({{"caret.fore", Reading::kColour, sci::kSetCaretFore},
                  {"caret.line.visible", Reading::kBool, sci::kSetCaretLineVisible},
                  {"caret.line.back", Reading::kColour, sci::kSetCaretLineBack},
                  {"caret.line.back.alpha", Reading::kInt, sci::kSetCaretLineBackAlpha},
                  {"caret.period", Reading::kInt, sci::kSetCaretPeriod},
                  {"caret.width", Reading::kInt, sci::kSetCaretWidth},
                  {"caret.sticky", Reading::kBool, sci::kSetCaretSticky}});
}

void ScintillaSettings::ApplySelectionSettings() {
  // The 1 in wParam switches the colour on; with 0 the component would ignore the colour in
  // lParam.
  Send(sci::kSetSelFore, 1, Read("sel.colour.fore", Reading::kColour));
  Send(sci::kSetSelBack, 1, Read("sel.colour.back", Reading::kColour));
  ApplyValueRows(
      {{"sel.alpha", Reading::kInt, sci::kSetSelAlpha}, {"sel.eolfilled", Reading::kBool, sci::kSetSelEolFilled}});
}

void ScintillaSettings::ApplyHotspotSettings() {
  ApplyValueRows({{"hotspot.active.use.colour.fore", Reading::kColour, sci::kSetHotspotActiveFore},
                  {"hotspot.active.use.colour.back", Reading::kColour, sci::kSetHotspotActiveBack},
                  {"hotspot.active.underline", Reading::kBool, sci::kSetHotspotActiveUnderline},
                  {"hotspot.singleline", Reading::kBool, sci::kSetHotspotSingleLine},
                  {"control.char.symbol", Reading::kBool, sci::kSetControlCharSymbol}});
}

void ScintillaSettings::ApplyMarginSettings() {
  Send(sci::kSetMarginLeft, 0, Read("margin.left", Reading::kInt));
  Send(sci::kSetMarginRight, 0, Read("margin.right", Reading::kInt));
  for (int margin = 0; margin <= 2; ++margin) ApplyNumberedMarginSettings(margin);
  const std::intptr_t foldColour = Read("margin.fold.colour", Reading::kColour);
  const std::intptr_t useFoldColour = Read("margin.fold.use.colour", Reading::kBool);
  // The colour is sent even when its switch is off: wParam decides whether the component uses it
  // or its own default.
  Send(sci::kSetFoldMarginColour, static_cast<std::uintptr_t>(useFoldColour), foldColour);
  const std::intptr_t highlightColour = Read("margin.fold.highlight.colour", Reading::kColour);
  const std::intptr_t useHighlightColour = Read("margin.fold.use.highlight.colour", Reading::kColour);
  Send(sci::kSetFoldMarginHiColour, static_cast<std::uintptr_t>(useHighlightColour), highlightColour);
}

// Configures one margin: its number goes in wParam and the setting in lParam. The keys are built
// from the same number, so margin 2 reads "margin.2.type".
void ScintillaSettings::ApplyNumberedMarginSettings(int margin) {
  const auto number = static_cast<std::uintptr_t>(margin);
  Send(sci::kSetMarginTypeN, number, m_document.GetInt(numberedKey("margin.%1%.type", margin)));
  const bool visible = m_document.GetBool(numberedKey("margin.%1%.visible", margin));
  // A hidden margin is one of width 0: with visible false, a stored width of 16 is not even read.
  // Type, mask and sensitivity are still sent.
  const int width = visible ? m_document.GetInt(numberedKey("margin.%1%.width", margin)) : 0;
  Send(sci::kSetMarginWidthN, number, width);
  Send(sci::kSetMarginMaskN, number, m_document.GetInt(numberedKey("margin.%1%.mask", margin)));
  Send(sci::kSetMarginSensitiveN, number, m_document.GetBool(numberedKey("margin.%1%.sensitive", margin)) ? 1 : 0);
}

void ScintillaSettings::ApplyTabSettings() {
  ApplyValueRows({{"tab.width", Reading::kInt, sci::kSetTabWidth},
                  {"tab.use", Reading::kBool, sci::kSetUseTabs},
                  {"indent.width", Reading::kInt, sci::kSetIndent},
                  {"indent.tab.indent", Reading::kBool, sci::kSetTabIndents},
                  {"indent.backspace.unindent", Reading::kBool, sci::kSetBackspaceUnindents},
                  {"indent.indentation.guide.view", Reading::kBool, sci::kSetIndentationGuides},
                  {"indent.highlight.guide", Reading::kBool, sci::kSetHighlightGuide}});
}

void ScintillaSettings::ApplyPrintSettings() {
  ApplyValueRows({{"print.magnification", Reading::kBool, sci::kSetPrintMagnification},
                  {"print.colour.mode", Reading::kBool, sci::kSetPrintColourMode},
                  {"print.wrap.mode", Reading::kBool, sci::kSetPrintWrapMode}});
}

void ScintillaSettings::ApplyFoldSettings() {
  ApplyValueRows({{"fold.flags", Reading::kInt, sci::kSetFoldFlags}});
  DefineFoldMarkers(m_document.GetString("fold.style"));
  // Lexer properties are text, so these values are read as strings and passed on without
  // conversion to numbers.
  SendTexts(sci::kSetProperty, "fold", m_document.GetString("fold.fold"));
  SendTexts(sci::kSetProperty, "fold.compact", m_document.GetString("fold.compact"));
  SendTexts(sci::kSetProperty, "fold.comment", m_document.GetString("fold.comment"));
}

void ScintillaSettings::ApplyWrapSettings() {
  // "line.wrap.split" is not sent: splitting lines is an edit of the text, and applying
  // settings must leave the document, its modified state and its undo history alone.
  ApplyValueRows({{"line.wrap.mode", Reading::kBool, sci::kSetWrapMode},
                  {"line.wrap.visual.flags", Reading::kBool, sci::kSetWrapVisualFlags},
                  {"line.wrap.visual.flags.location", Reading::kBool, sci::kSetWrapVisualFlagsLocation},
                  {"line.wrap.startindent", Reading::kInt, sci::kSetWrapStartIndent},
                  {"line.wrap.layout.cache", Reading::kInt, sci::kSetLayoutCache},
                  {"line.edge.mode", Reading::kBool, sci::kSetEdgeMode},
                  {"line.edge.column", Reading::kInt, sci::kSetEdgeColumn},
                  {"line.edge.back", Reading::kColour, sci::kSetEdgeColour}});
}

void ScintillaSettings::ApplyMiscSettings() {
  ApplyValueRows({{"popup.use", Reading::kBool, sci::kUsePopup},
                  {"use.palette", Reading::kBool, sci::kSetUsePalette},
                  {"buffered.draw", Reading::kBool, sci::kSetBufferedDraw},
                  {"two.phase.draw", Reading::kBool, sci::kSetTwoPhaseDraw},
                  {"code.page", Reading::kInt, sci::kSetCodePage}});
  // This order is needed: setting the word characters puts all character classes back to default,
  // which would undo whitespace characters set earlier.
  SendText(sci::kSetWordChars, 0, m_document.GetString("word.chars"));
  SendText(sci::kSetWhitespaceChars, 0, m_document.GetString("whitespace.chars"));
}

}  // namespace articles

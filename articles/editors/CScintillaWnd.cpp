/*
 * Passes messages to the Scintilla component and remembers those whose effect is needed later.
 * Send notes popup and lexer-property messages, Dispatch picks the matching SendScintilla
 * overload, and a lexer change is followed by ReapplyLexerProperties. Settings and schemes arrive
 * through Sender(), so they take the same route. Text changes and margin clicks come back as
 * signals and can lead to further messages.
 */
#include "articles/editors/CScintillaWnd.h"

#include "articles/EditorSettingsPath.h"
#include "articles/SchemeFile.h"
#include "articles/ScintillaMessages.h"
#include "articles/ScintillaSettings.h"
#include "database/ContentFiles.h"

#include <QContextMenuEvent>

#include <string>

namespace sci = articles::sci;

CScintillaWnd::CScintillaWnd(QWidget* parent)
    : QsciScintillaBase(parent), m_schemeFolder(articles::defaultSchemeFolder()) {
  setObjectName(QStringLiteral("Code"));
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int, int, const char*, int, int linesAdded, int, int, int, int, int) { OnLinesAdded(linesAdded); });
  connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this,
          [this](int position, int, int margin) { OnMarginClick(position, margin); });
}

std::intptr_t CScintillaWnd::Send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  articles::ScintillaMessage sent;
  sent.id = message;
  sent.wParam = wParam;
  sent.lParam = lParam;
  return Send(sent);
}

std::intptr_t CScintillaWnd::SendText(unsigned message, std::uintptr_t wParam, const char* text) {
  articles::ScintillaMessage sent;
  sent.id = message;
  sent.wParam = wParam;
  sent.lText = text;
  return Send(sent);
}

std::intptr_t CScintillaWnd::Send(const articles::ScintillaMessage& message) {
  if (message.id == sci::kUsePopup) m_popupEnabled = message.wParam != 0;
  if (message.id == sci::kSetProperty && message.wText != nullptr) {
    m_lexerProperties[message.wText] = message.lText != nullptr ? message.lText : "";
  }
  const std::intptr_t result = Dispatch(message);
  // Done after the dispatch, because properties sent earlier would reach the old lexer. The result
  // is taken beforehand, so the caller gets the answer to its own message.
  if (message.id == sci::kSetLexerLanguage) ReapplyLexerProperties();
  return result;
}

std::intptr_t CScintillaWnd::Dispatch(const articles::ScintillaMessage& message) {
  // A property such as "fold" with the value "1" has both texts and goes here; text in lText alone
  // takes the next branch, and plain numbers the last.
  if (message.wText != nullptr) {
    return SendScintilla(message.id, message.wText, message.lText != nullptr ? message.lText : "");
  }
  if (message.lText != nullptr) return SendScintilla(message.id, message.wParam, message.lText);
  return SendScintilla(message.id, static_cast<unsigned long>(message.wParam), static_cast<long>(message.lParam));
}

void CScintillaWnd::ReapplyLexerProperties() {
  for (const auto& [key, value] : m_lexerProperties) SendScintilla(sci::kSetProperty, key.c_str(), value.c_str());
}

articles::ScintillaSender CScintillaWnd::Sender() {
  // The sender holds a pointer to this window and must not be used after the window is gone.
  return [this](const articles::ScintillaMessage& message) { return Send(message); };
}

void CScintillaWnd::LoadSettings() {
  articles::ScintillaSettings settings(Sender(), m_schemeFolder);
  settings.Apply(articles::editorSettingsFilePath());
  UpdateMarginWidths();
}

bool CScintillaWnd::LoadScheme(const std::string& language) {
  articles::ScintillaSettings settings(Sender(), m_schemeFolder);
  return settings.ApplyScheme(language);
}

void CScintillaWnd::UpdateMarginWidths() {
  const std::intptr_t lines = Send(sci::kGetLineCount);
  const std::intptr_t left = Send(sci::kGetMarginLeft);
  const std::intptr_t right = Send(sci::kGetMarginRight);
  const std::string digits = std::to_string(lines);
  // With 120 lines the text "120" is measured in the line-number style; at 24 pixels and margins
  // of 1 on both sides the width is 24 + 1 + 2 + 1 + 2 = 30.
  const std::intptr_t width = SendText(sci::kTextWidth, sci::kStyleLineNumber, digits.c_str()) + left + 2 + right + 2;
  for (std::uintptr_t margin = 0; margin <= 4; ++margin) {
    if (Send(sci::kGetMarginTypeN, margin) == sci::kMarginNumber) Send(sci::kSetMarginWidthN, margin, width);
  }
}

bool CScintillaWnd::SaveToFile(const std::filesystem::path& path) {
  const auto length = static_cast<std::size_t>(Send(sci::kGetTextLength));
  // One byte more than the text, for the terminating zero: "hello" needs 6 bytes, and the resize
  // cuts back to 5 so that the zero is not saved.
  std::string text(length + 1, '\0');
  Send(sci::kGetText, length + 1, reinterpret_cast<std::intptr_t>(text.data()));
  text.resize(length);
  return database::writeContentFile(path, text);
}

// Only stores the folder; a scheme already applied stays until the next load.
void CScintillaWnd::SetSchemeFolder(const std::filesystem::path& folder) { m_schemeFolder = folder; }

void CScintillaWnd::contextMenuEvent(QContextMenuEvent* event) {
  if (!m_popupEnabled) {
    event->ignore();
    return;
  }
  QsciScintillaBase::contextMenuEvent(event);
}

void CScintillaWnd::OnLinesAdded(int linesAdded) {
  // Deleted lines give a negative number, so the margins also shrink, say from 100 lines to 99.
  // Edits within a line give 0 and need no new width.
  if (linesAdded != 0) UpdateMarginWidths();
}

void CScintillaWnd::OnMarginClick(int position, int margin) {
  const auto marginNumber = static_cast<std::uintptr_t>(margin);
  if (Send(sci::kGetMarginTypeN, marginNumber) != sci::kMarginSymbol) return;
  if (static_cast<int>(Send(sci::kGetMarginMaskN, marginNumber)) != sci::kMaskFolders) return;
  const std::intptr_t line = Send(sci::kLineFromPosition, static_cast<std::uintptr_t>(position));
  // The fold level combines a depth with flag bits. Masking out the header flag means that a click
  // beside a line that starts no fold does nothing.
  if ((Send(sci::kGetFoldLevel, static_cast<std::uintptr_t>(line)) & sci::kFoldLevelHeaderFlag) != 0) {
    Send(sci::kToggleFold, static_cast<std::uintptr_t>(line));
  }
}

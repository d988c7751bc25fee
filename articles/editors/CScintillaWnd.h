#pragma once
// The code editor's Scintilla window. Every message goes through Send (a direct call
// into the component, no event queue), so the window knows the last popup setting and
// tests can follow the traffic. It applies the per-user editor settings and the scheme
// of a language, keeps the line-number margins as wide as the line count needs, toggles
// a fold when the fold margin is clicked, and writes its whole text into a file.
//
// Lexer properties ("fold" and its kin) live in the component's current lexer, so a new
// lexer would start without them: the window re-sends the last value of every property
// after each lexer change, so settings applied before a scheme keep their effect.

#include "articles/ScintillaMessage.h"

#include <Qsci/qsciscintillabase.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

class CScintillaWnd : public QsciScintillaBase {
  Q_OBJECT
 public:
  explicit CScintillaWnd(QWidget* parent = nullptr);

  std::intptr_t Send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
  std::intptr_t Send(const articles::ScintillaMessage& message);
  // A message whose lParam is text (see ScintillaMessage for zero bytes).
  std::intptr_t SendText(unsigned message, std::uintptr_t wParam, const char* text);
  // A sender over this window, for code that applies settings to it.
  articles::ScintillaSender Sender();

  // Applies Scintilla.xml from the per-user folder (config.xml when it is missing), then
  // updates the margin widths whatever happened.
  void LoadSettings();
  // Applies the scheme of `language` (UTF-8) from the scheme folder; see
  // ScintillaSettings::ApplyScheme.
  bool LoadScheme(const std::string& language);
  // Gives every line-number margin the width of the line count's digits.
  void UpdateMarginWidths();
  // Writes the editor's bytes, exactly, into `path` (created or truncated). True only
  // when every byte was written and the file closed without error.
  bool SaveToFile(const std::filesystem::path& path);

  // The folder scheme files are read from; Scheme/ beside the program unless set.
  void SetSchemeFolder(const std::filesystem::path& folder);
  const std::filesystem::path& SchemeFolder() const { return m_schemeFolder; }

 protected:
  // With the component's popup switched off, the event goes on to the parent window,
  // which shows its own menu.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::intptr_t Dispatch(const articles::ScintillaMessage& message);
  void ReapplyLexerProperties();
  void OnLinesAdded(int linesAdded);
  void OnMarginClick(int position, int margin);

  std::filesystem::path m_schemeFolder;
  bool m_popupEnabled = true;  // the component's own default
  std::map<std::string, std::string> m_lexerProperties;
};

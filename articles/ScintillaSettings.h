#pragma once
// Applies the code editor's settings file (Scintilla.xml) and a language's scheme file
// to one editor, as Scintilla messages through a sender. A short-lived object: build
// one for each application; its property document starts with the per-user config.xml
// loaded and is then reloaded with the settings or scheme file.
//
// Every settings key is read and its message sent even when the key is missing (as 0,
// false, black or ""), in a fixed order, so a settings file always describes the whole
// editor. Three messages are held back because the editor would suffer from them:
// "line.wrap.split" would split the text's lines (a setting never edits the document),
// a "scroll.width" below 1 aborts the editing component, and common style numbers are
// kept within the component's styles 0 to 255.

#include "articles/SchemeFile.h"
#include "articles/ScintillaMessage.h"
#include "xmlstore/CPropertyDocument.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace articles {

class ScintillaSettings {
 public:
  explicit ScintillaSettings(ScintillaSender sender, std::filesystem::path schemeFolder = defaultSchemeFolder());
  ScintillaSettings(const ScintillaSettings&) = delete;
  ScintillaSettings& operator=(const ScintillaSettings&) = delete;

  // Loads the settings file (a missing one falls back to the per-user config.xml) and
  // sends every key. False, with nothing sent, when nothing could be loaded.
  bool Apply(const std::optional<std::filesystem::path>& settingsPath);

  // Applies the scheme file of `language` (UTF-8) from the scheme folder and recolours
  // the whole text. False, with nothing read and nothing sent, when the name is not a
  // bare file name, the file is missing, or it does not load.
  bool ApplyScheme(const std::string& language);

  // Sends the style string "style.N" of `document` as the look of style N.
  void ApplyStyle(CPropertyDocument& document, int style);

 private:
  enum class Reading { kBool, kInt, kColour };
  // A key whose value is the wParam of its message, with lParam 0.
  struct ValueRow {
    const char* key;
    Reading reading;
    unsigned message;
  };

  std::intptr_t Send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
  void SendText(unsigned message, std::uintptr_t wParam, const std::string& text);
  void SendTexts(unsigned message, const std::string& first, const std::string& second);
  std::intptr_t Read(const char* key, Reading reading) const;
  void ApplyValueRows(std::initializer_list<ValueRow> rows);

  void ApplyScrollSettings();
  void ApplyWhitespaceSettings();
  void ApplyMouseSettings();
  void ApplyEolSettings();
  void ApplyCommonStyles();
  void ApplyCaretSettings();
  void ApplySelectionSettings();
  void ApplyHotspotSettings();
  void ApplyMarginSettings();
  void ApplyNumberedMarginSettings(int margin);
  void ApplyTabSettings();
  void ApplyPrintSettings();
  void ApplyFoldSettings();
  void DefineFoldMarkers(const std::string& styleName);
  void ApplyWrapSettings();
  void ApplyMiscSettings();

  void ApplyLexer();
  void ApplyKeywords();
  void ApplySchemeStyles();

  ScintillaSender m_sender;
  std::filesystem::path m_schemeFolder;
  CPropertyDocument m_document;
};

}  // namespace articles

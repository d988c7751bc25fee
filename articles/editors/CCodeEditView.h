#pragma once
// The "Code" tab of the article window: a tool bar with the language combo box above the
// Scintilla editor. The language is the name of a scheme file; setting or choosing it
// applies the per-user editor settings and that scheme, and never changes the text.
// The article document loads the code into it, asks whether it changed, has it written
// to a file, and sets the save point once the database stored it.

#include "framework/View.h"

#include <QString>

#include <filesystem>
#include <string>
#include <vector>

class CScintillaWnd;
class QComboBox;
class QToolBar;

class CCodeEditView : public framework::View {
  Q_OBJECT

 public:
  // `schemeNames` fill the language combo box, sorted.
  explicit CCodeEditView(const std::vector<std::string>& schemeNames = {}, QWidget* parent = nullptr);

  // Sets the language first, whatever the file turns out to be, then loads every byte of
  // the file as the text, not modified and with nothing to undo. False, with the text
  // unchanged, when the file cannot be read whole.
  bool LoadFile(const std::filesystem::path& path, const std::string& language);
  // Writes the whole text into the file; false when that failed. The save point is not
  // moved: the document sets it after the database stored the text.
  bool SaveFile(const std::filesystem::path& path);
  // True when the text or the language changed since the last load or save point: the
  // language is part of the article, so choosing another one is a change to store.
  bool IsModified();
  // The current text and language count as unchanged from now on.
  void SetSavePoint();
  const std::string& GetLanguage() const { return m_language; }
  // Does nothing for the current name (compared case-sensitively); otherwise applies the
  // settings and the scheme and selects the name in the combo box (no selection when it
  // is not there).
  void SetLanguage(const std::string& name);

  CScintillaWnd* Scintilla() const { return m_wndScintilla; }
  QComboBox* LanguageCombo() const { return m_pLanguageCombo; }
  QToolBar* ToolBar() const { return m_wndToolBar; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void RegisterEditCommands();
  void FillLanguageCombo(std::vector<std::string> names);
  void OnLanguageSelected(int index);
  void ApplyLanguage();
  bool HasSelection();
  void RequestUpdatePass() const;

  QComboBox* m_pLanguageCombo;
  std::string m_language;
  std::string m_savedLanguage;  // the language as of the last load or save point
  QToolBar* m_wndToolBar;
  CScintillaWnd* m_wndScintilla;
};

#pragma once
// The "HTML Text" tab of the article window: a WYSIWYG editor of the article's HTML. It
// loads a file, writes its HTML as UTF-8, and answers the Edit and Format commands of
// the menu bar. The editor is editable from creation; EnterDesignMode marks the text as
// unchanged, which the article document does after each load and each stored save.

#include "framework/View.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QPrinter;
class QTextEdit;

class CHtmlTextView : public framework::View {
  Q_OBJECT

 public:
  // The dialogs the commands open; tests replace them, since a modal dialog blocks.
  struct Dialogs {
    std::function<QColor(QWidget* parent)> chooseColor;  // invalid: cancelled
    std::function<std::optional<QFont>(QWidget* parent, const QFont& current)> chooseFont;
    std::function<QString(QWidget* parent)> chooseImage;  // empty: cancelled
    std::function<bool(QWidget* parent, QPrinter& printer)> confirmPrint;
  };

  explicit CHtmlTextView(QWidget* parent = nullptr);

  void SetDialogs(Dialogs dialogs);
  QTextEdit* Editor() const { return m_edit; }

  // Reads the whole file and shows it as HTML (decoded by its byte-order mark or meta
  // charset, else as UTF-8). False, with the editor unchanged, when it cannot be read.
  bool LoadFromFile(const std::filesystem::path& path);
  // Writes the editor's HTML as UTF-8 (see articles::htmlToStore for what is kept).
  // False when the file cannot be created or written. The modified state is kept.
  bool SaveHtml(const std::filesystem::path& path) const;
  // SaveHtml into a new temporary file, then copies it over `target`; the temporary file
  // is removed whatever happens.
  bool SaveHtmlViaTempFile(const std::filesystem::path& target) const;
  // The text counts as unchanged from now on.
  void EnterDesignMode();
  bool IsModified() const;

  // The Format commands, public for the article window's tool bars and for tests.
  void OnFormatColor();
  void OnFormatFont();
  void OnInsertImage();
  void OnFilePrint();

 private:
  void RegisterCommands();
  void RequestUpdatePass() const;

  QTextEdit* m_edit;
  Dialogs m_dialogs;
};

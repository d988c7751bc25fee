#pragma once
// The "File Database" page of the database selection dialog: a database file's path, typed
// or chosen with Browse. Whether Browse opens an existing file or names a new one, and
// whether it looks for article or book databases, the caller sets.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

class CFileDatabaseDlg : public QWidget {
  Q_OBJECT
 public:
  // Asks for a file: open an existing one or name a new one, of the article or book kind.
  // Nothing when cancelled. Tests replace it, since a modal file dialog blocks.
  using FileChooser = std::function<std::optional<std::string>(QWidget* parent, bool openExisting, bool articles)>;

  explicit CFileDatabaseDlg(QWidget* parent = nullptr);

  void SetOpenExisting(bool openExisting) { m_bOpenExisting = openExisting; }
  void SetArticles(bool articles) { m_bArticles = articles; }
  void SetFileChooser(FileChooser chooser);

  // The path as the field holds it, UTF-8.
  std::string FilePath() const;

  // The default chooser: the shared database file dialogs with the article or book filter.
  // A new file's folder must exist: otherwise a message, and nothing is chosen.
  static std::optional<std::string> chooseWithFileDialog(QWidget* parent, bool openExisting, bool articles);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnBrowse();

  bool m_bOpenExisting = true;
  bool m_bArticles = true;
  FileChooser m_chooser;
  QLineEdit* m_pathEdit;
  QPushButton* m_browseButton;
};

#pragma once
// "Select Database": a file database or a database on a MySQL server, each on its own tab
// page. The type combo and the pages are independent: OK takes the type from the combo
// alone, whichever page shows. The dialog stores nothing; a caller reads its values after
// exec() answers Accepted, while the dialog object still lives.

#include <QDialog>

#include <optional>
#include <string>

class CFileDatabaseDlg;
class CServerDatabaseDlg;
class QComboBox;
class QTabWidget;

class CSelectDatabaseDlg : public QDialog {
  Q_OBJECT
 public:
  enum DatabaseType { kFileDatabase = 0, kServerDatabase = 1 };

  explicit CSelectDatabaseDlg(QWidget* parent = nullptr);

  // Set by OK from the type combo.
  DatabaseType GetDatabaseType() const { return m_databaseType; }

  // The file page: how Browse asks (an existing file or a new one; article or book
  // databases), and the path.
  void SetOpenExisting(bool openExisting);
  void SetArticles(bool articles);
  std::string GetFilePath() const;

  // The server page's fields.
  std::string GetServer() const;
  unsigned GetPort() const;  // 0 while the field holds no valid port
  std::string GetUser() const;
  std::string GetPassword() const;
  std::string GetDatabase() const;

  CFileDatabaseDlg* FilePage() const { return m_filePage; }
  CServerDatabaseDlg* ServerPage() const { return m_serverPage; }

  // OK: the type from the combo; a server database needs a valid port first.
  void accept() override;

 private:
  QComboBox* m_typeCombo;
  QTabWidget* m_tabs;
  CFileDatabaseDlg* m_filePage;
  CServerDatabaseDlg* m_serverPage;
  DatabaseType m_databaseType = kFileDatabase;
};

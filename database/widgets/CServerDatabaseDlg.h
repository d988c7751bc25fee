#pragma once
// The "Server Database" page of the database selection dialog: a MySQL server's address,
// port and login, and the database's name, typed or picked from the list that Connect
// fetches from the server. The password stays in its field: never stored, logged or shown.

#include <QWidget>

#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

class CServerDatabaseDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CServerDatabaseDlg(QWidget* parent = nullptr);

  // The fields as they are, UTF-8. "localhost" means the client's default Unix socket.
  std::string Server() const;
  std::string User() const;
  std::string Password() const;
  std::string Database() const;
  // The port field as a number in 1 to 65535; nothing when it holds anything else.
  std::optional<unsigned> Port() const;

  // Warns about a port that is not a number in 1 to 65535 and puts the focus on its field;
  // false then.
  bool CheckPort();

  // Empties the database list, then lists the server's databases in it (sorted, ignoring
  // case) and says "OK"; a failed connection shows the library's text and leaves it empty.
  void OnConnect();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* m_serverEdit;
  QLineEdit* m_portEdit;
  QLineEdit* m_userEdit;
  QLineEdit* m_passwordEdit;
  QComboBox* m_databaseCombo;
  QPushButton* m_connectButton;
};

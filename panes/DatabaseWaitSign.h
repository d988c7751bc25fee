#pragma once
// What the user sees while a database call waits for a lock another program holds (up to
// the busy timeout, a minute): a busy cursor, and a line in the main window's status bar
// that says the program waits for the database and why. The wait blocks the GUI thread,
// so the sign is painted at once rather than through the event loop, which is never run
// during the wait: no click or key can start a command while the database is in use. The
// sign goes when the GUI thread is back in its event loop.

#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace panes {

class DatabaseWaitSign : public QObject {
  Q_OBJECT
 public:
  // `databasePath` names the database in the text.
  explicit DatabaseWaitSign(std::function<std::string()> databasePath, QObject* parent = nullptr);
  ~DatabaseWaitSign() override;

  // Called during the wait (a CDatabaseLayer wait observer); on another thread than the
  // GUI thread it does nothing.
  void stillWaiting();
  bool isShown() const { return m_shown; }
  // The status bar's text for a database file.
  static QString text(const std::string& databasePath);

 private:
  void end();

  std::function<std::string()> m_databasePath;
  QString m_text;
  bool m_shown = false;
};

}  // namespace panes

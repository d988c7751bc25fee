#include "panes/DatabaseWaitSign.h"

#include "framework/MdiFrame.h"
#include "platform/SqliteConnection.h"

#include <QApplication>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <filesystem>

namespace panes {

namespace {

// %1 the database's file name, %2 the longest wait in seconds.
constexpr const char* kWaitingText =
    "Waiting for the database \"%1\": another program has locked it. Waiting up to %2 seconds...";
// The same while no file is named yet (the database is being opened); %1 the seconds.
constexpr const char* kWaitingUnnamedText =
    "Waiting for the database: another program has locked it. Waiting up to %1 seconds...";

QStatusBar* mainStatusBar() {
  framework::MdiFrame* frame = framework::MdiFrame::mainFrame();
  return frame ? frame->statusBar() : nullptr;
}

}  // namespace

DatabaseWaitSign::DatabaseWaitSign(std::function<std::string()> databasePath, QObject* parent)
    : QObject(parent), m_databasePath(std::move(databasePath)) {}

DatabaseWaitSign::~DatabaseWaitSign() { end(); }

QString DatabaseWaitSign::text(const std::string& databasePath) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(platform::SqliteConnection::kDefaultBusyTimeout).count();
  if (databasePath.empty()) return QString::fromUtf8(kWaitingUnnamedText).arg(seconds);
  return QString::fromUtf8(kWaitingText)
      .arg(QString::fromStdString(std::filesystem::path(databasePath).filename().string()))
      .arg(seconds);
}

void DatabaseWaitSign::stillWaiting() {
  if (QThread::currentThread() != qApp->thread() || m_shown) return;
  m_shown = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_text = text(m_databasePath ? m_databasePath() : std::string());
  if (QStatusBar* bar = mainStatusBar()) {
    bar->showMessage(m_text);
    bar->repaint();
  }
  // Runs once the event loop runs again: the wait is over by then.
  QTimer::singleShot(0, this, [this] { end(); });
}

void DatabaseWaitSign::end() {
  if (!m_shown) return;
  m_shown = false;
  QApplication::restoreOverrideCursor();
  // A message shown since then is left to its owner.
  QStatusBar* bar = mainStatusBar();
  if (bar && bar->currentMessage() == m_text) bar->clearMessage();
}

}  // namespace panes

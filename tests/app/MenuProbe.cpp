// A user at the menus of the real program, for the program-run test. The test loads this
// library into the built program with LD_PRELOAD; nothing of the program is changed or
// linked in. Once the main window shows, the probe opens the File and Edit menus as a
// user would, notes which items they offer, chooses Select All, Copy and Close, and
// writes what it saw, one line a step, to the file named by QV_MENU_PROBE_REPORT. Then
// it ends the program.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdlib>

namespace {

QMainWindow* shownMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<QMainWindow*>(widget);
    if (window != nullptr && window->objectName() == QLatin1String("MainFrame") && window->isVisible()) return window;
  }
  return nullptr;
}

QString plainText(const QAction* action) {
  return action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

QMenu* menuNamed(QMainWindow& window, const QString& name) {
  for (QAction* action : window.menuBar()->actions()) {
    if (action->menu() != nullptr && plainText(action) == name) return action->menu();
  }
  return nullptr;
}

// Opens the menu (which brings its items up to date), notes the named items as "on" or
// "off", and closes it again.
QString itemStates(QMainWindow& window, const QString& menuName, const QStringList& items) {
  QMenu* menu = menuNamed(window, menuName);
  if (menu == nullptr) return menuName + QStringLiteral(": no such menu");
  menu->popup(window.mapToGlobal(QPoint(0, 0)));
  QString line = menuName + QLatin1Char(':');
  for (const QString& item : items) {
    for (QAction* action : menu->actions()) {
      if (plainText(action) == item) line += QLatin1Char(' ') + item + (action->isEnabled() ? "=on" : "=off");
    }
  }
  menu->hide();
  return line;
}

void choose(QMainWindow& window, const QString& menuName, const QString& item) {
  QMenu* menu = menuNamed(window, menuName);
  if (menu == nullptr) return;
  menu->popup(window.mapToGlobal(QPoint(0, 0)));
  for (QAction* action : menu->actions()) {
    if (plainText(action) == item && action->isEnabled()) action->trigger();
  }
  menu->hide();
}

QString windowsLine(QMainWindow& window) {
  auto* area = qobject_cast<QMdiArea*>(window.centralWidget());
  const int windows = area != nullptr ? static_cast<int>(area->subWindowList().size()) : -1;
  return QStringLiteral("windows=%1 title=%2").arg(windows).arg(window.windowTitle());
}

void runSteps(QMainWindow& window) {
  QStringList report;
  report << windowsLine(window);
  report << itemStates(window, QStringLiteral("File"), {QStringLiteral("Close"), QStringLiteral("Save")});
  report << itemStates(window, QStringLiteral("Edit"), {QStringLiteral("Copy"), QStringLiteral("Select All")});
  choose(window, QStringLiteral("Edit"), QStringLiteral("Select All"));
  report << QStringLiteral("after Select All, ") +
                itemStates(window, QStringLiteral("Edit"), {QStringLiteral("Copy"), QStringLiteral("Select All")});
  QApplication::clipboard()->clear();
  choose(window, QStringLiteral("Edit"), QStringLiteral("Copy"));
  report
      << QStringLiteral("after Copy, the clipboard holds %1 characters").arg(QApplication::clipboard()->text().size());
  choose(window, QStringLiteral("File"), QStringLiteral("Close"));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  report << QStringLiteral("after Close, ") + windowsLine(window);

  QFile out(QString::fromLocal8Bit(std::getenv("QV_MENU_PROBE_REPORT")));
  if (out.open(QIODevice::WriteOnly)) out.write((report.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  out.close();
  QApplication::exit(0);
}

// Runs when the program makes its application object: acts once the main window is the
// active window, where a user's clicks go.
void watchForTheMainWindow() {
  if (std::getenv("QV_MENU_PROBE_REPORT") == nullptr) return;
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(100);
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    QMainWindow* window = shownMainWindow();
    if (window == nullptr || !window->isActiveWindow()) return;
    poll->stop();
    runSteps(*window);
  });
  poll->start();
}

struct Install {
  Install() { qAddPreRoutine(watchForTheMainWindow); }
} install;

}  // namespace

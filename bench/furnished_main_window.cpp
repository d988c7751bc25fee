// The second start-up anchor: a main window with what the program's shows at start-up
// (its menu bar, the "Standard" and "Format" tool bars with their pictures, the three
// dock panes, empty, the status bar with its idle text and lock-key labels, a tabbed
// MDI area), built directly with Qt from the same resource tables and pictures, each
// picture read once in the size the tool bar shows, as PNG without looking for image
// plug-ins. It is the least such a window can cost, so the program is measured against
// it too. Ended at the first idle moment after its first paint, like the program's probe.
#include "bench/FirstPaintProbe.h"
#include "resources/Menus.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QApplication>
#include <QDockWidget>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace {

QString text(int id) { return QString::fromStdString(res::loadString(id)); }

void addItems(QMenu& menu, const std::vector<res::MenuItem>& items) {
  for (const res::MenuItem& item : items) {
    if (item.kind == res::MenuItem::Kind::Separator) {
      menu.addSeparator();
    } else if (item.kind == res::MenuItem::Kind::Popup) {
      addItems(*menu.addMenu(QString::fromStdString(item.text)), item.items);
    } else {
      menu.addAction(QString::fromStdString(item.text));
    }
  }
}

QPixmap picture(const QString& file) {
  QImageReader reader(file, "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

void addToolBar(QMainWindow& window, const res::Toolbar& resource) {
  QToolBar* bar = window.addToolBar(QString::fromStdString(resource.name));
  for (int commandId : resource.buttons) {
    if (commandId == 0) {
      bar->addSeparator();
      continue;
    }
    const QString name = QString::fromStdString(res::iconName(commandId));
    bar->addAction(name.isEmpty() ? QIcon() : QIcon(picture(QStringLiteral(":/commands/24/%1.png").arg(name))),
                   QString::number(commandId));
  }
}

QDockWidget* addPane(QMainWindow& window, int titleId, Qt::DockWidgetArea area) {
  auto* pane = new QDockWidget(text(titleId).section(QLatin1Char('\n'), 0, 0), &window);
  pane->setWidget(new QWidget(pane));
  window.addDockWidget(area, pane);
  return pane;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  bench::FirstPaintProbe probe([&window](QWidget* widget) { return widget->window() == &window; });
  window.setWindowTitle(text(res::IDR_MAINFRAME));
  for (const res::MenuItem& popup : res::menu(res::IDR_QUIREVAULT_TYPE))
    addItems(*window.menuBar()->addMenu(QString::fromStdString(popup.text)), popup.items);
  addToolBar(window, res::toolbar(res::IDR_MAINFRAME));
  addToolBar(window, res::toolbar(res::IDR_FORMAT_TOOLBAR));
  auto* area = new QMdiArea(&window);
  area->setViewMode(QMdiArea::TabbedView);
  window.setCentralWidget(area);
  QDockWidget* articles = addPane(window, res::IDP_ARTICLES_PANE, Qt::LeftDockWidgetArea);
  QDockWidget* books = addPane(window, res::IDP_BOOKS_PANE, Qt::LeftDockWidgetArea);
  addPane(window, res::IDP_SEARCH_RESULT_PANE, Qt::BottomDockWidgetArea);
  window.tabifyDockWidget(articles, books);
  articles->raise();
  for (int indicator : {res::ID_INDICATOR_CAPS, res::ID_INDICATOR_NUM, res::ID_INDICATOR_SCRL})
    window.statusBar()->addPermanentWidget(new QLabel(text(indicator), window.statusBar()));
  window.statusBar()->showMessage(text(res::AFX_IDS_IDLEMESSAGE));
  window.setGeometry(window.screen()->availableGeometry());
  window.showMaximized();
  return application.exec();
}

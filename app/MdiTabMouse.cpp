/*
 * Filters the events of the MDI tab bar and turns clicks on tabs into closing, activating or the
 * file menu.
 */
#include "app/MdiTabMouse.h"

#include "framework/Document.h"
#include "framework/MdiFrame.h"
#include "panes/FileContextMenu.h"
#include "resources/ResourceIds.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTabBar>

namespace app {

MdiTabMouse::MdiTabMouse(framework::MdiFrame& frame) : QObject(&frame), m_frame(frame) {
  QTabBar* tabs = frame.tabBar();
  tabs->installEventFilter(this);
  // The index is -1 for a double-click beside the tabs. The command closes the active document,
  // which is the clicked one because the first click already selected its tab.
  connect(tabs, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
    if (index >= 0) m_frame.routeCommand(res::ID_FILE_CLOSE);
  });
}

bool MdiTabMouse::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
  // The MDI area would show the window's system menu here: never.
  auto* menuEvent = static_cast<QContextMenuEvent*>(event);
  // The cast holds because the filter is installed on the tab bar alone.
  auto* tabs = static_cast<QTabBar*>(watched);
  if (menuEvent->reason() == QContextMenuEvent::Mouse) {
    const bool controlHeld = (menuEvent->modifiers() | QGuiApplication::keyboardModifiers()) & Qt::ControlModifier;
    onRightClick(tabs->tabAt(menuEvent->pos()), controlHeld, menuEvent->globalPos());
  }
  // Swallowed for the keyboard's menu key too, which does nothing here.
  return true;
}

void MdiTabMouse::onRightClick(int tabIndex, bool controlHeld, const QPoint& globalPosition) {
  if (tabIndex < 0) return;
  // Must come before activeDocument() is read, so that the file menu belongs to the clicked tab.
  m_frame.tabBar()->setCurrentIndex(tabIndex);
  if (!controlHeld) return;
  framework::Document* document = m_frame.activeDocument();
  if (document == nullptr || document->pathName().isEmpty() || !QFileInfo::exists(document->pathName())) return;
  panes::showFileContextMenu(document->pathName(), globalPosition);
}

}  // namespace app

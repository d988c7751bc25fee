/*
 * Picks a visible host window or else a screen to centre on, then moves the window's frame, title
 * bar included, to fit the available area.
 */
#include "framework/CentreWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace framework {

void centreWindow(QWidget& window, const QWidget* over) {
  const QWidget* host = over ? over->window() : nullptr;
  if (host && !host->isVisible()) host = nullptr;
  QScreen* screen = host ? host->screen() : window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  if (!window.isVisible()) window.adjustSize();
  QRect placed = window.frameGeometry();
  placed.moveCenter(host ? host->frameGeometry().center() : room.center());
  // Inside the screen, its top-left corner first, so that the title bar stays in reach.
  placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
  // QRect's bottom() is top + height - 1, hence the + 1: in a room 1080 high from 0, a frame of
  // 400 starts at 680 at most. A frame taller than the room starts at its top.
  placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
  window.move(placed.topLeft());
}

}  // namespace framework

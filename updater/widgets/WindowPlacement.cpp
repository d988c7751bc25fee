/*
 * Positions a window in three steps: choose the screen, centre the window's frame, then push the
 * frame back inside the available area.
 */
#include "updater/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace updater::widgets {

namespace {

QScreen* screenFor(const QWidget& window, const QWidget* parent) {
  if (parent != nullptr && parent->screen() != nullptr) return parent->screen();
  if (window.screen() != nullptr) return window.screen();
  return QGuiApplication::primaryScreen();
}

}  // namespace

void centreOverParentOrScreen(QWidget& window) {
  const QWidget* parent = window.parentWidget() != nullptr ? window.parentWidget()->window() : nullptr;
  const QWidget* shownParent = parent != nullptr && parent->isVisible() ? parent : nullptr;
  const QScreen* screen = screenFor(window, shownParent);
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  // The frame counts the title bar and borders, and move() places the frame's corner, so both use
  // the same rectangle.
  QRect frame = window.frameGeometry();
  frame.moveCenter(shownParent != nullptr ? shownParent->frameGeometry().center() : available.center());
  // Inside the screen, its top-left corner first, so that the title bar stays reachable.
  frame.moveLeft(std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1)));
  // QRect::bottom() is top + height - 1, hence the + 1. The outer max wins when the window is too
  // tall: with rows 0 to 1079 and height 1200, min gives -120 and max 0.
  frame.moveTop(std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1)));
  window.move(frame.topLeft());
}

}  // namespace updater::widgets

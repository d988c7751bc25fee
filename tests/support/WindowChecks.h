#pragma once
// What a person sees of a window, measured: whether its caption fits its title bar and
// whether a label shows all of its text.

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

namespace qvtest {

// Room a title bar takes besides its caption: an icon and three buttons of about 24 pixels
// on the common window managers, and the margins.
constexpr int kTitleBarButtonsWidth = 4 * 24 + 16;

// Whether the window, shown at its size, is wide enough for its caption drawn in bold
// beside the title bar's icon and buttons.
inline bool captionFits(const QWidget& window) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return window.width() >= QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarButtonsWidth;
}

// Whether a word-wrapped label is tall enough for all its lines at its width.
inline bool showsAllLines(const QLabel& label) { return label.heightForWidth(label.width()) <= label.height(); }

}  // namespace qvtest

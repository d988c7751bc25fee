#pragma once
// What a person sees of a window, measured: whether its caption fits its title bar and
// whether a label shows all of its text.

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <set>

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

// The number of different colours in a picture, counted up to `enough`: a blank or
// unpainted window has one or two.
inline int colourCount(const QImage& image, int enough = 64) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      colours.insert(image.pixel(x, y));
      if (static_cast<int>(colours.size()) >= enough) return enough;
    }
  }
  return static_cast<int>(colours.size());
}

}  // namespace qvtest

#pragma once
// What a person sees of a window, measured: whether its caption fits its title bar,
// whether a label shows all of its text, and where a new window opens.

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <set>
#include <vector>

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

// The parents a new window may open over, with the centre it should take: over a shown
// parent its centre, over a hidden one or none the screen's.
class PlacementParents {
 public:
  struct Case {
    const char* what;
    QWidget* parent;
    QPoint centre;
  };

  PlacementParents() {
    m_shown.setGeometry(300, 200, 400, 300);
    m_shown.show();
    m_exposed = QTest::qWaitForWindowExposed(&m_shown);
  }
  // False when the shown parent never reached the screen.
  bool ready() const { return m_exposed; }
  std::vector<Case> cases() {
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    return {{"a shown parent", &m_shown, m_shown.frameGeometry().center()},
            {"a hidden parent", &m_hidden, screenCentre},
            {"no parent", nullptr, screenCentre}};
  }
  // How far a window's centre is from the case's, for a failure message.
  static QString offText(const Case& c, QPoint off) {
    return QStringLiteral("%1: off by %2, %3").arg(c.what).arg(off.x()).arg(off.y());
  }

 private:
  QWidget m_shown;
  QWidget m_hidden;
  bool m_exposed = false;
};

}  // namespace qvtest

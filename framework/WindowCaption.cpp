#include "framework/WindowCaption.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace framework {

namespace {
// The icon and the minimise, maximise and close buttons, each about as wide as the bar is
// high, and the bar's margins: five bar heights leave room on the common window managers.
constexpr int kTitleBarCells = 5;
}  // namespace

int captionWidth(const QString& caption, const QWidget& window) {
  // Title bars mostly draw the caption in bold.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int barHeight =
      std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), QFontMetrics(font).height());
  return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarCells * barHeight;
}

void fitCaption(QWidget& window) {
  window.setMinimumWidth(std::max(window.minimumWidth(), captionWidth(window.windowTitle(), window)));
}

}  // namespace framework

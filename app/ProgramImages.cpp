#include "app/ProgramImages.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

QPixmap iconPixmap(int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(side * 0.06, side * 0.06, side * 0.88, side * 0.88);
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, QColor(58, 110, 165));
  fill.setColorAt(1, QColor(24, 52, 92));
  QPainterPath path;
  path.addRoundedRect(box, side * 0.18, side * 0.18);
  painter.fillPath(path, fill);
  painter.setPen(QPen(QColor(210, 225, 240), side * 0.04));
  painter.drawPath(path);
  QFont font(QStringLiteral("Sans"));
  font.setBold(true);
  font.setPixelSize(static_cast<int>(side * 0.62));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, QStringLiteral("Q"));
  return pixmap;
}

}  // namespace

QIcon programIcon() {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64}) icon.addPixmap(iconPixmap(side));
  return icon;
}

QPixmap aboutBackground(const QSize& size) {
  QPixmap pixmap(size);
  QPainter painter(&pixmap);
  QLinearGradient fill(0, 0, 0, size.height());
  fill.setColorAt(0, QColor(235, 242, 250));
  fill.setColorAt(0.55, QColor(255, 255, 255));
  fill.setColorAt(1, QColor(214, 226, 241));
  painter.fillRect(pixmap.rect(), fill);
  painter.fillRect(QRect(0, 0, size.width(), size.height() / 5), QColor(40, 78, 128));
  return pixmap;
}

}  // namespace app

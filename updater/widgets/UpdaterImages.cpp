/*
 * Paints the updater's pictures with QPainter at run time, so one set of coordinates serves each
 * icon size; the icon and the prompt picture both build on programPixmap.
 */
#include "updater/widgets/UpdaterImages.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initImageResources() { Q_INIT_RESOURCE(UpdaterImages); }

namespace updater::widgets {

void loadImageResources() {
  // The static's initialiser runs once, on the first call, so later calls do not register again.
  static const bool loaded = (initImageResources(), true);
  (void)loaded;
}

QPixmap programPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The coordinates below lie on a 32 by 32 grid; at size 64 each unit covers two pixels.
  painter.scale(size / 32.0, size / 32.0);
  // The box.
  painter.setPen(QPen(QColor(40, 70, 130), 1.5));
  painter.setBrush(QColor(120, 170, 235));
  painter.drawRoundedRect(QRectF(5, 13, 22, 15), 2, 2);
  // The round arrow above it.
  painter.setPen(QPen(QColor(20, 140, 60), 3, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 240
  // degrees from 30 end at 270, the bottom.
  painter.drawArc(QRectF(8, 2, 16, 16), 30 * 16, 240 * 16);
  QPainterPath head;
  head.moveTo(23, 2);
  head.lineTo(25, 10);
  head.lineTo(17, 8);
  head.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(20, 140, 60));
  painter.drawPath(head);
  return pixmap;
}

QIcon programIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(programPixmap(size));
  return icon;
}

QPixmap promptPicture() {
  QPixmap pixmap(120, 160);
  QPainter painter(&pixmap);
  QLinearGradient fill(0, 0, 0, 160);
  fill.setColorAt(0, QColor(235, 242, 255));
  fill.setColorAt(1, QColor(170, 200, 240));
  painter.fillRect(pixmap.rect(), fill);
  // Centred: (120 - 64) / 2 = 28 and (160 - 64) / 2 = 48.
  painter.drawPixmap(28, 48, programPixmap(64));
  return pixmap;
}

}  // namespace updater::widgets

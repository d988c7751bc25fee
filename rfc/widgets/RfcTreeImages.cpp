/*
 * Paints the tree images in code as one horizontal strip and hands them out in two forms: the raw
 * strip, with its mask colour still in it, or icons cut from it tile by tile with that colour made
 * transparent. The icons are built on the first call and shared by later ones. Painting goes
 * through QPixmap, so the GUI application object must exist first.
 */
#include "rfc/widgets/RfcTreeImages.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace rfc {

namespace {

constexpr int kImageSize = 16;
constexpr int kImageCount = 10;
constexpr int kSelectedImage = 2;
const QColor kMaskColour(255, 0, 255);

constexpr int kStageImage = 0;
constexpr int kSelectedStageImage = 1;

// A closed folder, or an open one for the selected stage.
void drawStage(QPainter& painter, int left, bool open) {
  const QColor edge(150, 110, 20);
  painter.setPen(edge);
  painter.setBrush(QColor(240, 200, 80));
  painter.drawRect(left + 1, 3, 5, 2);  // the tab
  painter.drawRect(left + 1, 4, 13, 9);
  if (open) {
    painter.setBrush(QColor(255, 225, 130));
    // The front reaches left + 15, the tile's last column; anything wider would spill into the
    // next tile.
    const QPoint front[] = {{left + 3, 7}, {left + 15, 7}, {left + 13, 13}, {left + 1, 13}};
    painter.drawPolygon(front, 4);
  }
}

// The image strip: stage folders, then small page and heading glyphs, on a mask-coloured ground.
QPixmap imageStrip() {
  QPixmap strip(kImageSize * kImageCount, kImageSize);
  strip.fill(kMaskColour);
  QPainter painter(&strip);
  drawStage(painter, kStageImage * kImageSize, false);
  drawStage(painter, kSelectedStageImage * kImageSize, true);
  const QColor colours[kImageCount] = {Qt::darkGray,       Qt::darkBlue,  QColor(255, 200, 0), QColor(90, 90, 90),
                                       QColor(0, 90, 160), Qt::darkGreen, Qt::darkRed,         Qt::darkCyan,
                                       Qt::darkMagenta,    Qt::black};
  for (int i = kSelectedStageImage + 1; i < kImageCount; ++i) {
    const int left = i * kImageSize;
    painter.setPen(colours[i]);
    painter.setBrush(Qt::white);
    painter.drawRect(left + 3, 1, 10, 13);  // a sheet
    // The lines fall at y = 4, 7, 10 and 13, within the sheet's outline from 1 to 14.
    for (int line = 0; line < 4; ++line) painter.drawLine(left + 5, 4 + line * 3, left + 11, 4 + line * 3);
  }
  return strip;
}

QPixmap maskedImage(const QPixmap& strip, int index) {
  QPixmap image = strip.copy(index * kImageSize, 0, kImageSize, kImageSize);
  // The tile's own corner supplies the mask colour, so drawings must leave it bare: the folders
  // start at (1, 3) and the sheets at (3, 1).
  const QColor maskColour = image.toImage().pixelColor(0, 0);
  image.setMask(image.createMaskFromColor(maskColour, Qt::MaskInColor));
  return image;
}

}  // namespace

QImage treeImageStrip() { return imageStrip().toImage(); }

const QList<QIcon>& readerTreeIcons() {
  static const QList<QIcon> icons = [] {
    const QPixmap strip = imageStrip();
    const QPixmap selected = maskedImage(strip, kSelectedImage);
    QList<QIcon> made;
    for (int i = 0; i < kImageCount; ++i) {
      QIcon icon(maskedImage(strip, i));
      icon.addPixmap(selected, QIcon::Selected);
      made.append(icon);
    }
    return made;
  }();
  return icons;
}

}  // namespace rfc

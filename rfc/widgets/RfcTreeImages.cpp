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

// The image strip: small page and heading glyphs on a mask-coloured ground.
QPixmap imageStrip() {
  QPixmap strip(kImageSize * kImageCount, kImageSize);
  strip.fill(kMaskColour);
  QPainter painter(&strip);
  const QColor colours[kImageCount] = {Qt::darkGray,       Qt::darkBlue,  QColor(255, 200, 0), QColor(90, 90, 90),
                                       QColor(0, 90, 160), Qt::darkGreen, Qt::darkRed,         Qt::darkCyan,
                                       Qt::darkMagenta,    Qt::black};
  for (int i = 0; i < kImageCount; ++i) {
    const int left = i * kImageSize;
    painter.setPen(colours[i]);
    painter.setBrush(Qt::white);
    painter.drawRect(left + 3, 1, 10, 13);  // a sheet
    for (int line = 0; line < 4; ++line) painter.drawLine(left + 5, 4 + line * 3, left + 11, 4 + line * 3);
  }
  return strip;
}

QPixmap maskedImage(const QPixmap& strip, int index) {
  QPixmap image = strip.copy(index * kImageSize, 0, kImageSize, kImageSize);
  const QColor maskColour = image.toImage().pixelColor(0, 0);
  image.setMask(image.createMaskFromColor(maskColour, Qt::MaskInColor));
  return image;
}

}  // namespace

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

/*
 * Makes one colour of a strip transparent, then cuts the strip into separate tree images.
 */
#include "panes/MaskedImageList.h"

#include <QBitmap>

namespace panes {

bool CreateMaskedImageList(std::vector<QPixmap>& images, const QImage& strip) {
  if (strip.isNull() || strip.width() < kTreeImageSize || strip.height() < kTreeImageSize) return false;
  const QImage image = strip.convertToFormat(QImage::Format_ARGB32);
  const QRgb maskColour = image.pixel(0, 0);
  QPixmap masked = QPixmap::fromImage(image);
  // For a pixmap, MaskInColor makes the pixels of that colour the transparent ones.
  masked.setMask(masked.createMaskFromColor(QColor::fromRgba(maskColour), Qt::MaskInColor));
  // Only whole tiles count: a strip 40 pixels wide gives two, and the last 8 columns are dropped,
  // as are rows below the sixteenth.
  const int count = image.width() / kTreeImageSize;
  for (int i = 0; i < count; ++i) images.push_back(masked.copy(i * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize));
  return true;
}

bool CreateMaskedImageList(std::vector<QPixmap>& images, const QString& stripPath) {
  // A file that fails to load yields a null image, which the other overload rejects.
  return CreateMaskedImageList(images, QImage(stripPath));
}

}  // namespace panes

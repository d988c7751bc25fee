/*
 * An icon engine that holds just the side and file name of its pictures until pixels are needed.
 * compiledPictureIcon fills it and hands it to a QIcon; paint and pixmap then both go through
 * scaledPixmap, which picks a picture, decodes it, fits it, applies the mode and stores the result
 * in the application-wide QPixmapCache.
 */
#include "framework/ResourceIconEngine.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <memory>

namespace framework {

namespace {

QPixmap readPicture(const QString& file) {
  QImageReader reader(file, QFileInfo(file).suffix().toLatin1());
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

}  // namespace

void ResourceIconEngine::addPicture(int side, const QString& file) { m_pictures.push_back({side, file}); }

// Needs at least one picture, which callers check first. With sides 16, 32 and 48, a wanted 24
// moves from 16 to 32 and stays there; a wanted 64 climbs to 48.
const ResourceIconEngine::Picture& ResourceIconEngine::pictureFor(const QSize& size) const {
  const int wanted = qMax(size.width(), size.height());
  const Picture* best = nullptr;
  for (const Picture& picture : m_pictures) {
    const bool fits = picture.side >= wanted;
    if (!best || (fits && (best->side < wanted || picture.side < best->side)) ||
        (!fits && best->side < wanted && picture.side > best->side))
      best = &picture;
  }
  return *best;
}

QSize ResourceIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
  if (m_pictures.empty()) return {};
  // Limited by the picture and by the shorter edge: 40x24 with a 32 picture gives 24x24.
  const int side = qMin(pictureFor(size).side, qMin(size.width(), size.height()));
  return {side, side};
}

QList<QSize> ResourceIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
  QList<QSize> sizes;
  for (const Picture& picture : m_pictures) sizes << QSize(picture.side, picture.side);
  return sizes;
}

QPixmap ResourceIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return scaledPixmap(size, mode, state, 1.0);
}

QPixmap ResourceIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) {
  if (m_pictures.empty()) return {};
  // From here on sizes are in device pixels: 16x16 at scale 2 looks for a 32 picture.
  const QSize device = size * scale;
  const Picture& picture = pictureFor(device);
  const QString key =
      QStringLiteral("qv_icon_%1_%2_%3x%4").arg(picture.file).arg(int(mode)).arg(device.width()).arg(device.height());
  QPixmap result;
  if (QPixmapCache::find(key, &result)) return result;
  result = readPicture(picture.file);
  // A failed read is not cached, so the next request tries again.
  if (result.isNull()) return result;
  // Shrinks but never enlarges: a 48x48 picture becomes 32x32 for 64x32, and stays 48x48 for
  // 64x64.
  const QSize fitted = result.size().scaled(device, Qt::KeepAspectRatio).boundedTo(result.size());
  if (fitted != result.size()) result = result.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (mode != QIcon::Normal) {
    QStyleOption option;
    option.palette = QApplication::palette();
    const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, result, &option);
    // If the style generates nothing, the normal picture is kept.
    if (!generated.isNull()) result = generated;
  }
  // Set last, because scaling and the style may have produced a new pixmap. It lets paint turn 32
  // device pixels at scale 2 back into 16.
  result.setDevicePixelRatio(scale);
  QPixmapCache::insert(key, result);
  return result;
}

void ResourceIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
  const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
  const QPixmap image = scaledPixmap(rect.size(), mode, state, scale);
  if (image.isNull()) return;
  const QSize shown = image.size() / image.devicePixelRatio();
  painter->drawPixmap(
      QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2, (rect.height() - shown.height()) / 2), shown),
      image);
}

QIcon compiledPictureIcon(const QString& prefix, const QString& name, std::initializer_list<int> sides) {
  // The pictures are only named here: each is decoded when first painted.
  auto engine = std::make_unique<ResourceIconEngine>();
  for (int side : sides) {
    const QString file = QStringLiteral("%1/%2/%3.png").arg(prefix).arg(side).arg(name);
    if (QFile::exists(file)) engine->addPicture(side, file);
  }
  // The QIcon takes ownership of the released engine; an empty engine is freed here.
  return engine->isEmpty() ? QIcon() : QIcon(engine.release());
}

}  // namespace framework

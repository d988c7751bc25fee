#include "app/ProgramImages.h"

#include "framework/ResourceIconEngine.h"

#include <QLinearGradient>
#include <QPainter>

// Outside any namespace, as the resource compiler's functions are.
static void initProgramImageResources() {
  Q_INIT_RESOURCE(ProgramImages);
  Q_INIT_RESOURCE(CommandImages);
}

namespace app {

void loadProgramImages() {
  // A static library's resources are registered only when asked for by name.
  static const bool loaded = (initProgramImageResources(), true);
  (void)loaded;
}

QIcon programIcon() {
  loadProgramImages();
  // Decoded when first painted, so naming the icon at start-up reads no picture.
  auto* engine = new framework::ResourceIconEngine();
  for (int side : {16, 24, 32, 48, 64})
    engine->addPicture(side, QStringLiteral(":/program/quirevault-%1.png").arg(side));
  return QIcon(engine);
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

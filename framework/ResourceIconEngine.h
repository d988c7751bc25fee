#pragma once
// An icon over compiled-in pictures of several sizes that decodes a picture only when it is
// first painted at a size it serves: naming an icon costs nothing at start-up, and the
// larger pictures (for high-density screens) are never read on a normal one. A picture is
// read in the format its name ends with: finding the format out would load every image
// plug-in the toolkit has.

#include <QIcon>
#include <QIconEngine>
#include <QPixmap>

#include <initializer_list>
#include <vector>

namespace framework {

class ResourceIconEngine : public QIconEngine {
 public:
  // Adds a picture of the given side; pictures may come in any order.
  void addPicture(int side, const QString& file);
  bool isEmpty() const { return m_pictures.empty(); }

  QIconEngine* clone() const override { return new ResourceIconEngine(*this); }
  QString key() const override { return QStringLiteral("ResourceIconEngine"); }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

 private:
  struct Picture {
    int side;
    QString file;
  };
  // The picture that serves a size: the smallest at least as large, else the largest.
  const Picture& pictureFor(const QSize& size) const;

  std::vector<Picture> m_pictures;
};

// An icon over the compiled pictures <prefix>/<side>/<name>.png of those sides that exist;
// a null icon when there is none.
QIcon compiledPictureIcon(const QString& prefix, const QString& name, std::initializer_list<int> sides);

}  // namespace framework

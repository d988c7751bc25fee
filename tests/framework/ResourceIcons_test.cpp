// Icons over pictures of several sizes, decoded when painted: which picture serves which
// size, the states the style derives, and pictures that cannot be read. The style's
// standard icons, read when first wanted, are its base style's.
#include "framework/DeferredIconStyle.h"
#include "framework/ResourceIconEngine.h"
#include "tests/framework/FrameworkTests.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleOption>
#include <QtTest/QTest>

namespace qvtest {

namespace {

// Writes square one-colour PNG files and gives their paths to a ResourceIconEngine, so that the
// middle pixel of a painted icon tells which picture served it. The side is part of the file name,
// which lets several sizes share a folder. A QIcon owns the engine it is built on, hence the
// engines made with a bare new; one used without an icon lives on the stack. The standard icons
// need no files: the application's style is compared with its own base style.
QString writePicture(const std::filesystem::path& folder, int side, QColor colour) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  const QString file = QString::fromStdString((folder / ("picture-" + std::to_string(side) + ".png")).string());
  image.save(file);
  return file;
}

// The middle lies away from the edges, where scaling could blend colours. The pixmap must not be
// null, as there would be no pixel to read.
QRgb centre(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  return image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

class ResourceIconsTest : public QObject {
  Q_OBJECT
 private slots:
  void standardIconsAreTheBaseStylesOnceWanted() {
    auto* style = qobject_cast<framework::DeferredIconStyle*>(QApplication::style());
    QVERIFY2(style != nullptr, "the application's style defers its standard icons");
    // The back arrow depends on the layout direction, so this case shows that the option is passed
    // on to the base style and not dropped.
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const struct {
      QStyle::StandardPixmap which;
      const QStyleOption* option;
    } cases[] = {{QStyle::SP_TitleBarCloseButton, nullptr},
                 {QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
                 {QStyle::SP_MessageBoxWarning, nullptr},
                 {QStyle::SP_ArrowBack, &rightToLeft},
                 {QStyle::SP_CustomBase, nullptr}};  // none: a null icon either way
    for (const auto& c : cases) {
      const QIcon deferred = style->standardIcon(c.which, c.option);
      const QIcon base = style->baseStyle()->standardIcon(c.which, c.option);
      QCOMPARE(deferred.isNull(), base.isNull());
      QCOMPARE(deferred.availableSizes(), base.availableSizes());
      // QPixmap has no comparison of its own, so the pixels are compared as images.
      QCOMPARE(deferred.pixmap(16).toImage(), base.pixmap(16).toImage());
    }
  }

  void eachSizeIsServedByTheSmallestPictureThatCovers() {
    const std::filesystem::path folder = freshFolder();
    auto* engine = new framework::ResourceIconEngine;
    // The larger picture is added first, so taking simply the first that covers would give blue at
    // 16 and fail. The list of available sizes keeps the order of adding.
    engine->addPicture(48, writePicture(folder, 48, Qt::blue));
    engine->addPicture(24, writePicture(folder, 24, Qt::red));
    const QIcon icon(engine);
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(48, 48), QSize(24, 24)}));
    struct Case {
      int asked, side;
      QRgb colour;
    };
    // At 16 both pictures cover, and the red 24 is the smaller, shrunk to 16. At 32 the 24 is too
    // small, so the blue 48 is shrunk. At 64 neither covers: the largest is used at its own 48 and
    // not enlarged.
    for (const Case& c : {Case{16, 16, qRgb(255, 0, 0)}, Case{24, 24, qRgb(255, 0, 0)}, Case{32, 32, qRgb(0, 0, 255)},
                          Case{64, 48, qRgb(0, 0, 255)}}) {
      const QPixmap pixmap = icon.pixmap(c.asked, c.asked);
      QCOMPARE(pixmap.size(), QSize(c.side, c.side));
      QCOMPARE(centre(pixmap), c.colour);
      QCOMPARE(icon.actualSize(QSize(c.asked, c.asked)), QSize(c.side, c.side));
    }
  }

  void otherStatesAreWhatTheStyleDerives() {
    const std::filesystem::path folder = freshFolder();
    auto* engine = new framework::ResourceIconEngine;
    engine->addPicture(24, writePicture(folder, 24, Qt::red));
    const QIcon icon(engine);
    const QPixmap normal = icon.pixmap(24, 24);
    QStyleOption option;
    option.palette = QApplication::palette();
    // The expected picture is made by the same style call, from the normal pixmap and the
    // application's palette, so the test holds under whatever look the style gives disabled icons.
    const QImage expected = QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option).toImage();
    QCOMPARE(icon.pixmap(24, 24, QIcon::Disabled).toImage(), expected);
    // Without this, a style that returned the normal picture unchanged would pass the comparison
    // above.
    QVERIFY(centre(icon.pixmap(24, 24, QIcon::Disabled)) != centre(normal));
  }

  void unreadablePicturesGiveNothing() {
    const std::filesystem::path folder = freshFolder();
    auto* missing = new framework::ResourceIconEngine;
    // Adding a picture whose file does not exist is accepted; the failure shows only as a null
    // pixmap when one is asked for.
    missing->addPicture(24, QString::fromStdString((folder / "missing.png").string()));
    QVERIFY(QIcon(missing).pixmap(24, 24).isNull());
    framework::ResourceIconEngine empty;
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());
    // A default QSize is invalid, with both sides -1, so "no picture" is not the same as a size of
    // 0 by 0.
    QCOMPARE(empty.actualSize(QSize(16, 16), QIcon::Normal, QIcon::Off), QSize());
  }
};

std::unique_ptr<QObject> makeResourceIconsTest() { return std::make_unique<ResourceIconsTest>(); }

}  // namespace qvtest

#include "ResourceIcons_test.moc"

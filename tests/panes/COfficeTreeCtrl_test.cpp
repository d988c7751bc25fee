// The pieces both tree panes share: the masked 16 by 16 images and the tree control's
// label editing.

#include "panes/COfficeTreeCtrl.h"

#include "panes/MaskedImageList.h"
#include "tests/articles/widgets/ArticlePaneRig.h"
#include "tests/articles/widgets/ArticleTests.h"

#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <vector>

// The slots share no state: each builds its own images or widgets, so they can be reordered or run
// singly.
class OfficeTreeCtrlTest : public QObject {
  Q_OBJECT
 private slots:
  void stripIsCutIntoMaskedTiles();
  void unloadableStripGivesNoImages();
  void commitHookDecidesWhetherAnEditIsKept();
  void focusAloneMakesNoItemCurrent();
};

void OfficeTreeCtrlTest::stripIsCutIntoMaskedTiles() {
  // Three tiles on a green background, each with one red pixel at a different place.
  QImage strip(48, 16, QImage::Format_RGB32);
  strip.fill(Qt::green);
  // The red pixels land at x = 4, 21 and 38, which is x = 4, 5 and 6 within their tiles. A tile
  // cut at the wrong offset, or given twice, therefore shows up below.
  for (int tile = 0; tile < 3; ++tile) strip.setPixel(tile * 16 + 4 + tile, 5, qRgb(255, 0, 0));
  std::vector<QPixmap> images;
  QVERIFY(panes::CreateMaskedImageList(images, strip));
  QCOMPARE(images.size(), std::size_t(3));
  for (int tile = 0; tile < 3; ++tile) {
    // ARGB32 makes the mask readable as alpha. The red comparison also proves the pixel opaque,
    // since qRgb sets alpha to 255, while the two background pixels must have alpha 0.
    const QImage image = images[tile].toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(16, 16));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(image.pixel(4 + tile, 5), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(image.pixel(5 - tile, 6)), 0);
  }
}

void OfficeTreeCtrlTest::unloadableStripGivesNoImages() {
  std::vector<QPixmap> images;
  QVERIFY(!panes::CreateMaskedImageList(images, QStringLiteral("/nonexistent/strip.png")));
  // At 8 by 8 the image loads but is smaller than one 16 by 16 tile.
  QVERIFY(!panes::CreateMaskedImageList(images, QImage(8, 8, QImage::Format_RGB32)));
  QVERIFY(images.empty());
}

// Editing starts by the edit key or by a call, not by a double click. When it ends, the hook gets
// the item and the new text, and its answer decides whether the item changes.
void OfficeTreeCtrlTest::commitHookDecidesWhetherAnEditIsKept() {
  COfficeTreeCtrl tree;
  QVERIFY(tree.isHeaderHidden());
  QVERIFY(!(tree.editTriggers() & QAbstractItemView::DoubleClicked));
  QVERIFY(tree.editTriggers() & QAbstractItemView::EditKeyPressed);
  auto* item = new QTreeWidgetItem(QStringList(QStringLiteral("Old")));
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  tree.addTopLevelItem(item);
  tree.show();
  QStringList offered;
  bool keep = false;
  tree.SetLabelCommitHook([&](QTreeWidgetItem* edited, const QString& text) {
    // The item still holds its old text while the hook runs, so both texts can be recorded.
    offered << edited->text(0) + QLatin1String("->") + text;
    return keep;
  });
  // The refusal comes first, so the second edit starts from "Old" again. In the other order the
  // second offer would read "New->New".
  for (bool answer : {false, true}) {
    keep = answer;
    tree.editItem(item);
    QVERIFY(tree.IsEditingLabel());
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    editor->setText(QStringLiteral("New"));
    QTest::keyClick(editor, Qt::Key_Return);
    // No event loop runs here, so posted work is delivered by hand. Deferred deletes need their
    // own call; without it findChild could return the first round's editor in the second round.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(item->text(0), answer ? QStringLiteral("New") : QStringLiteral("Old"));
  }
  QCOMPARE(offered, (QStringList{"Old->New", "Old->New"}));
}

// Qt's item views make their first item current when they get the focus and have none. This tree
// must not, neither on Tab nor when a label editor closes.
void OfficeTreeCtrlTest::focusAloneMakesNoItemCurrent() {
  QWidget window;
  auto* other = new QLineEdit(&window);
  auto* tree = new COfficeTreeCtrl(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(other);
  layout->addWidget(tree);
  for (const char* name : {"First", "Second"}) {
    auto* item = new QTreeWidgetItem(QStringList(QString::fromUtf8(name)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    tree->addTopLevelItem(item);
  }
  tree->SetLabelCommitHook([](QTreeWidgetItem*, const QString&) { return true; });
  window.show();
  window.activateWindow();
  // A widget has the keyboard focus only in the active window, so the hasFocus checks depend on
  // this wait.
  QVERIFY(QTest::qWaitForWindowActive(&window));

  // The keyboard comes to the tree from another widget, and back from a label editor.
  other->setFocus();
  tree->setFocus(Qt::TabFocusReason);
  QVERIFY(tree->hasFocus());
  QVERIFY(tree->currentItem() == nullptr);
  // The second item is edited, so that neither the edited item nor the first one may turn up as
  // current afterwards.
  tree->EditLabel(tree->topLevelItem(1));
  auto* editor = tree->viewport()->findChild<QLineEdit*>();
  QVERIFY(editor != nullptr && editor->hasFocus());
  editor->setText(QStringLiteral("Renamed"));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::sendPostedEvents();
  QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Renamed"));
  QVERIFY(tree->hasFocus());
  QVERIFY(tree->currentItem() == nullptr);

  // A key chooses: the first item becomes current and selected.
  QTest::keyClick(tree, Qt::Key_Down);
  QVERIFY(tree->currentItem() != nullptr);
  QVERIFY(tree->currentItem()->isSelected());
  // An item the user chose stays current when the focus comes back.
  tree->setCurrentItem(tree->topLevelItem(1));
  // The second item is current now. A tree that fell back to its first item on focus would fail
  // the comparison below.
  other->setFocus();
  tree->setFocus(Qt::TabFocusReason);
  QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
}

// Callers get the test as a plain QObject that they own, so the class can stay in this source
// file.
std::unique_ptr<QObject> articletest::makeOfficeTreeCtrlTest() { return std::make_unique<OfficeTreeCtrlTest>(); }

#include "COfficeTreeCtrl_test.moc"

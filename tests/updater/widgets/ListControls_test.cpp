// The owner-drawn list box and the progress list, drawn offscreen and read back by pixel.

#include "tests/support/TestEnvironment.h"
#include "tests/updater/widgets/UpdaterWidgetsTests.h"
#include "updater/widgets/CListBoxX.h"
#include "updater/widgets/CListCtrlX.h"

#include <QImage>
#include <QTest>

#include <fstream>

namespace updatertest {
namespace {

class ListBoxXTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsAreThreeLinesHighAndNeverLess() {
    CListBoxX list;
    // Three text lines are the lower limit for every height. With a font 16 pixels high that is
    // 48: asking for 5 still gives 48, while 68 is taken as it is.
    const int lines = 3 * QFontMetrics(list.font()).height();
    QCOMPARE(list.CalcItemHeight(), lines);
    list.SetItemHeight(5);
    QCOMPARE(list.ItemHeight(), lines);
    list.SetItemHeight(lines + 20);
    QCOMPARE(list.ItemHeight(), lines + 20);
    // A bigger font is followed without being told.
    list.SetItemHeight(0);
    QFont big = list.font();
    big.setPointSize(big.pointSize() * 2);
    list.setFont(big);
    // The height set before was 0, so the limit alone decides, and it must be worked out from the
    // current font instead of a value stored earlier.
    QCOMPARE(list.ItemHeight(), 3 * QFontMetrics(big).height());
  }

  void itemDataIsFoundFromTheGivenRowWithoutWrapping() {
    CListBoxX list;
    for (int i = 0; i < 4; ++i) list.AddItem({}, QString("row %1").arg(i), {});
    QCOMPARE(list.GetItemData(1), qint64{0});
    QVERIFY(list.SetItemData(1, 42));
    QVERIFY(list.SetItemData(3, 42));
    // The list has rows 0 to 3, so row 9 is refused.
    QVERIFY(!list.SetItemData(9, 1));
    QCOMPARE(list.GetItemData(1), qint64{42});
    // A start of -1 means from the first row. Rows 1 and 3 hold 42, so starting at 2 finds 3 and
    // never comes back round to 1.
    QCOMPARE(list.FindByData(-1, 42), 1);
    QCOMPARE(list.FindByData(1, 42), 1);  // the start row itself counts
    QCOMPARE(list.FindByData(2, 42), 3);
    QCOMPARE(list.FindByData(0, 7), -1);
    QCOMPARE(list.SelectByData(2, 42), 3);
    QCOMPARE(list.currentRow(), 3);
    QVERIFY(list.item(3)->isSelected());
    list.ClearItems();
    QCOMPARE(list.count(), 0);
    // Rows without data read as 0, but an empty list has no row to match, so even 0 is not found.
    QCOMPARE(list.FindByData(-1, 0), -1);
  }

  void selectedRowsGetTheFixedFillAndTheFileIcon() {
    const auto folder = qvtest::freshFolder("listboxx-icons");
    std::ofstream(folder / "a.txt") << "x";
    CListBoxX list;
    list.resize(300, 200);
    list.AddItem(QString::fromStdString((folder / "a.txt").string()), "Title", "Second");
    list.AddItem(QString::fromStdString((folder / "missing.bin").string()), "Other", "Line");
    list.setCurrentRow(0);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The samples are taken 5 pixels from the right edge and 2 above a row's lower edge, away from
    // icon and text: h - 2 falls in the first row and 2 * h - 2 in the second.
    const QImage image = list.viewport()->grab().toImage();
    const int h = list.ItemHeight();
    // Right of the text, inside the selected row: the fixed selection colour.
    QCOMPARE(image.pixelColor(image.width() - 5, h - 2), QColor(233, 240, 255));
    // The unselected row: the palette's base colour.
    QCOMPARE(image.pixelColor(image.width() - 5, 2 * h - 2), list.palette().color(QPalette::Base));
    QVERIFY(list.IconFor(QString::fromStdString((folder / "missing.bin").string())).isNull());
    QVERIFY(!list.IconFor(QString::fromStdString((folder / "a.txt").string())).isNull());
  }
};

class ListCtrlXTest : public QObject {
  Q_OBJECT

 private slots:
  void theBarIsAtMostAHundredPixelsAtTheCellsLeft() {
    CListCtrlX list;
    list.setColumnCount(3);
    list.setColumnWidth(0, 80);
    list.setColumnWidth(1, 80);
    list.setColumnWidth(2, 200);
    list.SetColumnType(2, CListCtrlX::kProgressColumn);
    QCOMPARE(list.GetColumnType(2), CListCtrlX::kProgressColumn);
    QCOMPARE(list.GetColumnType(1), 0);
    list.resize(400, 150);
    // The constructor adds the row to the list, which owns and deletes it.
    new QTreeWidgetItem(&list, QStringList{"a", "1", ""});
    QVERIFY(list.SetItemProgress(0, 99, 100));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QImage full = list.viewport()->grab().toImage();
    // The first two columns take 80 + 80 = 160 pixels, so moving the left edge by 160 gives the
    // progress cell. It is 200 wide, which keeps the samples at 50, 150 and 190 inside it.
    const QRect cell = list.visualItemRect(list.topLevelItem(0)).adjusted(160, 0, 0, 0);
    const int y = cell.center().y();
    // Inside the bar the colour differs from the row's background beyond the 100 px mark.
    const QColor inBar = full.pixelColor(cell.left() + 50, y);
    const QColor beyond = full.pixelColor(cell.left() + 150, y);
    QVERIFY2(inBar != beyond, "a full bar is drawn in its first 100 pixels");
    // Two equal colours beyond the mark show plain background there, not a bar that merely changes
    // its shade.
    QCOMPARE(full.pixelColor(cell.left() + 150, y), full.pixelColor(cell.left() + 190, y));
  }

  void positionsAreClampedAndKeptForRowsOutOfView() {
    CListCtrlX list;
    list.setColumnCount(3);
    list.SetColumnType(2, CListCtrlX::kProgressColumn);
    list.resize(300, 80);
    for (int i = 0; i < 50; ++i) new QTreeWidgetItem(&list, QStringList{QString::number(i)});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Fifty rows do not fit into a height of 80 pixels, so row 45 is far below the visible part.
    QVERIFY(list.SetItemProgress(45, 2, 60));  // never drawn yet
    // Positions are limited to 0 to 100: 250 is read back as 100, and -5 as 0.
    QVERIFY(list.SetItemProgress(1, 2, 250));
    QVERIFY(list.SetItemProgress(2, 2, -5));
    QVERIFY(list.SetItemProgress(50, 2, 10));  // no such row: nothing, and still true
    QCOMPARE(list.GetItemProgress(50), 0);
    QCOMPARE(list.GetItemProgress(45), 60);
    QCOMPARE(list.GetItemProgress(1), 100);
    QCOMPARE(list.GetItemProgress(2), 0);
    list.scrollToItem(list.topLevelItem(45));
    // The position is stored in the item's own data, so it does not depend on the row having been
    // drawn.
    QCOMPARE(list.topLevelItem(45)->data(2, CListCtrlX::kProgressRole).toInt(), 60);
    list.DeleteAllRows();
    QCOMPARE(list.topLevelItemCount(), 0);
  }
};

}  // namespace

// Both test classes are local to this source, so these two functions are how other code creates
// them.
std::unique_ptr<QObject> makeListBoxXTest() { return std::make_unique<ListBoxXTest>(); }
std::unique_ptr<QObject> makeListCtrlXTest() { return std::make_unique<ListCtrlXTest>(); }

}  // namespace updatertest

#include "ListControls_test.moc"

// The find dialog and the "Search Result" pane on their own: the list's form, the order of
// a Find's calls, and what a double click opens for each kind of result.

#include "panes/CSearchResultView.h"

#include "panes/CFindInDatabaseDlg.h"
#include "tests/articles/widgets/ArticlePaneRig.h"
#include "tests/articles/widgets/ArticleTests.h"
#include "tests/panes/ResultListAccess.h"
#include "tests/support/WindowChecks.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <vector>

// Every slot works on views or dialogs of its own, so no rows, kind or recorded ids carry over
// between them.
class SearchResultViewTest : public QObject {
  Q_OBJECT
 private slots:
  void listHasOneFixedTitleColumnWithGridAndRowSelection();
  void findReplacesRowsAndKind();
  void doubleClickOpensTheLowestSelectedRowByKind();
  void doubleClickWithoutKindOrSelectionOpensNothing();
  void findDialogCopiesTheTextOnOk();
};

namespace {

// A view whose openers record the ids they were given, per kind.
struct RecordingView {
  CSearchResultView view;
  std::vector<int> articles, books;
  RecordingView() {
    // The openers capture this, so the struct has to stay where it was built.
    view.SetResultOpener(CSearchResultView::kArticleResults, [this](int id) { articles.push_back(id); });
    view.SetResultOpener(CSearchResultView::kBookResults, [this](int id) { books.push_back(id); });
    view.resize(300, 200);
    // The view is sized and shown so that its list has a real viewport, which the double clicks
    // below are aimed at.
    view.show();
  }
  // Follows the order of a Find: clear, set the kind, then add the rows. With no rows the kind is
  // still set.
  void fill(int kind, const std::vector<std::pair<int, std::string>>& rows) {
    view.ClearResults();
    view.SetResultKind(kind);
    for (const auto& [id, title] : rows) view.AddResult(id, title);
  }
  void doubleClickRow(int row) {
    const qvtest::ResultList list(view.List());
    articletest::doubleClickAt(list->viewport(), list->visualItemRect(list->item(row, 0)).center());
  }
};

}  // namespace

void SearchResultViewTest::listHasOneFixedTitleColumnWithGridAndRowSelection() {
  RecordingView recording;
  const qvtest::ResultList list(recording.view.List());
  QCOMPARE(list->columnCount(), 1);
  QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Titles"));
  // The alignment is a set of flags, so the left bit is tested and a vertical flag beside it does
  // no harm.
  QVERIFY(list->horizontalHeaderItem(0)->textAlignment() & Qt::AlignLeft);
  QVERIFY(list->showGrid());
  QVERIFY(!list->verticalHeader()->isVisible());
  QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  // One width is below the column's 600 and one above it, so a column that shrank or stretched
  // with the pane would be caught.
  for (int width : {200, 1200}) {
    recording.view.resize(width, 200);
    QCoreApplication::processEvents();
    QCOMPARE(list->columnWidth(0), 600);
  }
  // Focus given to the pane goes on to the list. The cast is there because QCOMPARE wants both
  // sides of one type.
  QCOMPARE(recording.view.focusProxy(), static_cast<QWidget*>(list));
}

void SearchResultViewTest::findReplacesRowsAndKind() {
  RecordingView recording;
  recording.fill(CSearchResultView::kArticleResults, {{4, "Alpha"}, {9, "Beta"}, {4, "Alpha"}});
  QCOMPARE(qvtest::ResultList(recording.view.List())->rowCount(), 3);  // duplicates stay
  // One book after three articles: a count of 4 would mean that the old rows had stayed.
  recording.fill(CSearchResultView::kBookResults, {{2, "book.pdf"}});
  QCOMPARE(qvtest::ResultList(recording.view.List())->rowCount(), 1);
  QCOMPARE(qvtest::ResultList(recording.view.List())->item(0, 0)->text(), QStringLiteral("book.pdf"));
  QCOMPARE(recording.view.ResultKind(), int(CSearchResultView::kBookResults));
  QCOMPARE(recording.view.Results(), (std::vector<std::pair<int, std::string>>{{2, "book.pdf"}}));
  // A Find with no match: empty, kind set.
  recording.fill(CSearchResultView::kArticleResults, {});
  QCOMPARE(qvtest::ResultList(recording.view.List())->rowCount(), 0);
  QCOMPARE(recording.view.ResultKind(), int(CSearchResultView::kArticleResults));
}

// The opened id comes from the topmost selected row, and the kind set last picks the opener that
// gets it.
void SearchResultViewTest::doubleClickOpensTheLowestSelectedRowByKind() {
  RecordingView recording;
  recording.fill(CSearchResultView::kArticleResults, {{4, "Alpha"}, {9, "Beta"}, {12, "Gamma"}});
  recording.doubleClickRow(1);
  QCOMPARE(recording.articles, std::vector<int>{9});
  // Rows selected bottom first: the lowest row counts, not the first selected.
  const qvtest::ResultList list(recording.view.List());
  // In this mode selectRow adds to the selection instead of replacing it, which lets two rows be
  // selected in a chosen order.
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  list->clearSelection();
  list->selectRow(2);
  list->selectRow(0);
  // The signal is emitted directly, since a real click would alter the selection just made. It
  // names row 2 (id 12), yet row 0 is the lowest selected, so id 4 is opened.
  emit list->cellDoubleClicked(2, 0);
  QCOMPARE(recording.articles, (std::vector<int>{9, 4}));

  recording.fill(CSearchResultView::kBookResults, {{7, "a.pdf"}, {8, "b.chm"}});
  // The list is still in multiple selection, so a row left selected above row 1 would be opened
  // instead of it.
  list->clearSelection();
  recording.doubleClickRow(1);
  QCOMPARE(recording.books, std::vector<int>{8});
  // Still the two ids from before: the book went to its own opener and not to the articles' one as
  // well.
  QCOMPARE(recording.articles.size(), std::size_t(2));
}

// Three double clicks that must do nothing: a row without a kind, a kind without a selected row,
// and a spot with no row. The two checks at the end cover them all.
void SearchResultViewTest::doubleClickWithoutKindOrSelectionOpensNothing() {
  RecordingView recording;
  recording.view.ClearResults();
  recording.view.AddResult(3, "Kindless");  // between ClearResults and SetResultKind
  recording.doubleClickRow(0);
  recording.fill(CSearchResultView::kArticleResults, {{5, "Only"}});
  qvtest::ResultList(recording.view.List())->clearSelection();
  // Emitted by hand, because a real double click on the row would select it first.
  emit qvtest::ResultList(recording.view.List())->cellDoubleClicked(0, 0);
  // Empty space below the rows.
  const qvtest::ResultList list(recording.view.List());
  // With a single row at the top, a point 5 pixels above the viewport's bottom edge lies in the
  // empty part.
  articletest::doubleClickAt(list->viewport(), QPoint(20, list->viewport()->height() - 5));
  QVERIFY(recording.articles.empty());
  QVERIFY(recording.books.empty());
}

void SearchResultViewTest::findDialogCopiesTheTextOnOk() {
  CFindInDatabaseDlg accepted;
  QCOMPARE(accepted.windowTitle(), QStringLiteral("Find in database:"));
  accepted.show();
  QVERIFY2(qvtest::captionFits(accepted), "the caption shows whole in the title bar");
  QVERIFY(accepted.findChild<QLabel*>()->text() == QStringLiteral("Title constains:"));
  // The umlaut and the quotes show that the text is handed over unchanged, with no escaping at
  // this stage.
  accepted.TitleEdit()->setText(QStringLiteral("Über \"x\""));
  // Typing alone does not reach m_strTitle; it is filled when the dialog is accepted.
  QVERIFY(accepted.m_strTitle.isEmpty());
  accepted.accept();
  QCOMPARE(accepted.result(), int(QDialog::Accepted));
  QCOMPARE(accepted.m_strTitle, QStringLiteral("Über \"x\""));

  // A fresh dialog, since the first one's m_strTitle is already filled. After a cancel the member
  // stays empty, although text was typed.
  CFindInDatabaseDlg cancelled;
  cancelled.TitleEdit()->setText(QStringLiteral("typed"));
  cancelled.reject();
  QVERIFY(cancelled.m_strTitle.isEmpty());
}

std::unique_ptr<QObject> articletest::makeSearchResultViewTest() { return std::make_unique<SearchResultViewTest>(); }

#include "CSearchResultView_test.moc"

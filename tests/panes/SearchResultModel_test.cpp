// The search results' model: rows appended while a view shows them, also when memory runs out.

#include "panes/SearchResultModel.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Set when the thread's next allocation is to fail, once.
thread_local bool t_nextAllocationFails = false;

}  // namespace

// The test program's allocations: the one marked above fails.
void* operator new(std::size_t size) {
  if (std::exchange(t_nextAllocationFails, false)) throw std::bad_alloc();
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

using panes::SearchResultModel;

class SearchResultModelTest : public QObject {
  Q_OBJECT
 private slots:
  void rowsAnnouncedToTheViewAreAlwaysAppended();
};

void SearchResultModelTest::rowsAnnouncedToTheViewAreAlwaysAppended() {
  // Memory runs out once the view has been told rows come: the rows must not fail then.
  const struct {
    const char* what;
    std::size_t before, appended;
  } cases[] = {{"one row after one", 1, 1}, {"many rows after many", 100, 300}, {"rows into none", 0, 2}};
  for (const auto& c : cases) {
    SearchResultModel model;
    QTableView view;
    // A failure not met by the time the rows are there is not one of the model's.
    connect(&model, &QAbstractItemModel::rowsInserted, [] { t_nextAllocationFails = false; });
    view.setModel(&model);
    std::vector<SearchResultModel::Result> before, appended;
    for (std::size_t i = 0; i < c.before; ++i) before.emplace_back(int(i), "before " + std::to_string(i));
    for (std::size_t i = 0; i < c.appended; ++i) appended.emplace_back(int(1000 + i), "after " + std::to_string(i));
    model.append(before);
    model.append({});  // nothing to append: nothing told
    QSignalSpy aboutToInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Connected last: the view and the spies find memory for their own work on the signal.
    connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, [] { t_nextAllocationFails = true; });

    bool threw = false;
    try {
      model.append(appended);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    t_nextAllocationFails = false;
    QVERIFY2(!threw, c.what);
    QVERIFY2(aboutToInsert.count() == 1 && inserted.count() == 1, c.what);
    std::vector<SearchResultModel::Result> all = before;
    all.insert(all.end(), appended.begin(), appended.end());
    QVERIFY2(model.results() == all, c.what);
    QVERIFY2(view.model()->rowCount() == static_cast<int>(all.size()), c.what);
  }
}

QTEST_MAIN(SearchResultModelTest)
#include "SearchResultModel_test.moc"

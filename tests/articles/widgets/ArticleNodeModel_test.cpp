// The article tree's model over the node records: checked by Qt's model tester on stored
// links that cannot be trusted, and through the changes the pane makes in place.

#include "articles/widgets/ArticleNodeModel.h"

#include "articles/ArticleNodeTree.h"
#include "articles/ArticleTreeModel.h"
#include "tests/support/RefusingThreads.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Set on a thread whose every allocation fails, as when memory runs out.
thread_local bool t_allocationsFail = false;
// Set when the thread's next allocation is to fail, once.
thread_local bool t_nextAllocationFails = false;

}  // namespace

// The test program's allocations: those of a thread marked above fail.
void* operator new(std::size_t size) {
  // The exchange clears the one-shot flag as it reads it, so a single allocation fails and the
  // next succeeds. A thread with t_allocationsFail set keeps failing, since nothing clears that
  // flag here.
  if (t_allocationsFail || std::exchange(t_nextAllocationFails, false)) throw std::bad_alloc();
  // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
  // for one byte.
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
// The blocks come from malloc, so both the plain and the sized delete have to be replaced to hand
// them to free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

using articles::ArticleNodeModel;

// Each test builds its own models, so none relies on what another left behind.
class ArticleNodeModelTest : public QObject {
  Q_OBJECT
 private slots:
  void showsTheTreeOfNodesOnAnyLinks();
  void changesInPlaceKeepWhatTheViewShows();
  void everyCommandKeepsExpandedStagesAndTheCurrentNode();
  void readingTheRecordsLeavesEveryRecordInPlace();
  void aLargeTreeLoadsWhetherOrNotItsTitlesGetAThread();
  void aLoadThatRunsOutOfMemoryEndsItsResetShowingNothing();
  void anEditThatRunsOutOfMemoryMidwayEndsWhatItAnnouncedShowingNothing();
};

namespace {

// A tree large enough that its titles are folded aside: leaves under one stage, every
// hundredth of them titled "Treffer". Answers the ids Find finds for "treffer".
std::vector<int> largeTree(std::vector<ArticleNodeRecord>& records) {
  std::vector<int> hits;
  records = {{1, 0, NODE_STAGE, "Stage"}};
  // Ids 2 to 200001 make 200000 leaves. Those divisible by 100 run from 100 to 200000, which gives
  // 2000 hits in ascending order.
  for (int id = 2; id < 200002; ++id) {
    records.push_back({id, 1, NODE_LEAF, (id % 100 == 0 ? "Treffer " : "Titel ") + std::to_string(id)});
    if (id % 100 == 0) hits.push_back(id);
  }
  return hits;
}

// Keeps the order in which the model reports its finds, so a comparison with the expected ids
// checks order as well as content.
std::vector<int> foundIds(const ArticleNodeModel& model, const QString& text) {
  std::vector<int> ids;
  for (const auto& [id, title] : model.findArticles(text)) ids.push_back(id);
  return ids;
}

// Every id shown, depth first, with its parent's id.
void collect(const ArticleNodeModel& model, const QModelIndex& parent, std::vector<std::pair<int, int>>& shown) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex child = model.index(row, 0, parent);
    // A failed QCOMPARE returns from this call alone: the test is marked as failed, but the caller
    // goes on with what was collected so far.
    QCOMPARE(child.parent(), parent);
    // A top-level node gets parent 0, the value its record carries, so the pairs can be compared
    // with ids written in a test.
    shown.emplace_back(ArticleNodeModel::idOf(child), parent.isValid() ? ArticleNodeModel::idOf(parent) : 0);
    collect(model, child, shown);
  }
}

}  // namespace

void ArticleNodeModelTest::showsTheTreeOfNodesOnAnyLinks() {
  const std::vector<std::vector<ArticleNodeRecord>> cases = {
      {},
      {{1, 0, NODE_STAGE, "A"}, {2, 1, NODE_LEAF, "a"}, {3, 0, NODE_STAGE, "B"}},
      // Children stored before their parent, a self link, a cycle, id 0, an orphan, a
      // duplicate id, a negative type.
      {{5, 4, NODE_LEAF, "child first"},
       {4, 0, NODE_STAGE, "late parent"},
       {6, 6, NODE_STAGE, "self"},
       {7, 8, NODE_STAGE, "cycle 1"},
       {8, 7, NODE_STAGE, "cycle 2"},
       {0, 0, NODE_STAGE, "zero"},
       {9, 99, NODE_LEAF, "orphan"},
       {4, 0, NODE_LEAF, "duplicate"},
       {10, 4, -3, "odd type"}},
      // Ids far apart and negative.
      {{2000000000, 1000000000, NODE_LEAF, "farther"},
       {1000000000, 0, NODE_STAGE, "far"},
       {-5, 0, NODE_LEAF, "negative"},
       {7, -5, NODE_LEAF, "under negative"},
       {1000000000, 0, NODE_LEAF, "duplicate"}},
  };
  for (const std::vector<ArticleNodeRecord>& records : cases) {
    ArticleNodeModel model({});
    // Attached before the load, so the tester also follows the reset signals and not just the
    // finished tree.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetRecords(records);
    std::vector<std::pair<int, int>> shown;
    collect(model, QModelIndex(), shown);
    articles::ArticleNodeTree tree;
    tree.reset(records);
    std::vector<std::pair<int, int>> nodes;
    // ArticleNodeTree, filled from the same records, serves as the yardstick: for each id the
    // model shows, parent and row must agree with it, and indexOfId must lead back to the same id.
    for (const auto& [id, parent] : shown) {
      nodes.emplace_back(id, tree.parentOf(id));
      QCOMPARE(ArticleNodeModel::idOf(model.indexOfId(id)), id);
      QCOMPARE(model.indexOfId(id).row(), tree.rowOf(id));
    }
    QCOMPARE(shown, nodes);
    // The loop above checks just what the model shows, so a node the model left out would go
    // unnoticed. Adding up the tree's shown subtrees below the top level gives the number that
    // must appear.
    std::size_t shownInTree = 0;
    for (std::size_t row = 0; row < tree.childCount(0); ++row)
      shownInTree += tree.shownSubtreeIds(tree.childAt(0, row)).size();
    QCOMPARE(shown.size(), shownInTree);
    // These ids are either missing from a case or cut off in it, such as 6 linked to itself or 9
    // under the absent 99. Id 7 is not listed, because the last case has a 7 under the top-level
    // node -5.
    for (int hidden : {0, 6, 8, 9, 99}) QVERIFY(!model.indexOfId(hidden).isValid());
  }
}

void ArticleNodeModelTest::changesInPlaceKeepWhatTheViewShows() {
  ArticleNodeModel model({});
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QTreeView view;
  view.setModel(&model);
  model.resetRecords(
      {{1, 0, NODE_STAGE, "S"}, {2, 1, NODE_LEAF, "a"}, {3, 1, NODE_LEAF, "b"}, {4, 0, NODE_STAGE, "T"}});
  view.expand(model.indexOfId(1));
  // The current node is b, in row 1 under S, so that the removal of a before it has to shift the
  // view's current index.
  view.setCurrentIndex(model.indexOfId(3));

  model.appendRecord({5, 1, NODE_LEAF, "new"});
  // Rows 0 and 1 are a and b, so the appended leaf gets row 2.
  QCOMPARE(model.indexOfId(5).row(), 2);
  QCOMPARE(model.indexOfId(5).parent(), model.indexOfId(1));
  model.appendRecord({6, 42, NODE_LEAF, "no parent shown"});
  QVERIFY(!model.indexOfId(6).isValid());
  // The record without a shown parent is still kept: four loaded and two appended make six, though
  // the view shows five nodes.
  QCOMPARE(model.records().size(), std::size_t(6));

  model.removeRecords({2});
  QCOMPARE(model.rowCount(model.indexOfId(1)), 2);
  // With a gone, b moves from row 1 to row 0, and the view's current index must follow the node
  // rather than stay on the row.
  QCOMPARE(model.indexOfId(3).row(), 0);
  QVERIFY(view.isExpanded(model.indexOfId(1)));
  QCOMPARE(ArticleNodeModel::idOf(view.currentIndex()), 3);

  // A stage removed with its children kept: they show under its parent in record order,
  // beside the siblings stored before and after them, and what is below them comes along.
  model.resetRecords({{1, 0, NODE_STAGE, "S"},
                      {2, 0, NODE_LEAF, "before"},
                      {3, 1, NODE_STAGE, "T"},
                      {4, 3, NODE_LEAF, "under T"},
                      {5, 1, NODE_LEAF, "x"},
                      {6, 0, NODE_LEAF, "after"}});
  view.expand(model.indexOfId(3));
  model.removeStageKeepingChildren(1);
  std::vector<std::pair<int, int>> shown;
  collect(model, QModelIndex(), shown);
  // T and x take the place S had in record order, after "before" and ahead of "after"; node 4
  // stays under T.
  QCOMPARE(shown, (std::vector<std::pair<int, int>>{{2, 0}, {3, 0}, {4, 3}, {5, 0}, {6, 0}}));
  // A subtree listed root first goes with its records; a later append finds its place.
  model.removeRecords({3, 4});
  model.appendRecord({7, 0, NODE_LEAF, "new"});
  shown.clear();
  collect(model, QModelIndex(), shown);
  QCOMPARE(shown, (std::vector<std::pair<int, int>>{{2, 0}, {5, 0}, {6, 0}, {7, 0}}));
  std::vector<int> ids;
  for (const ArticleNodeRecord& record : model.records()) ids.push_back(record.id);
  // The stored records must shrink along with the rows: 1 went with the stage, 3 and 4 with the
  // subtree, and the append comes last.
  QCOMPARE(ids, (std::vector<int>{2, 5, 6, 7}));
  QCOMPARE(model.indexOfId(7).row(), 3);
  // The search ignores case, so a capital E finds the small ones; the title x has none.
  QCOMPARE(model.findArticles(QStringLiteral("E")).size(), std::size_t(3));  // before, after, new

  model.resetRecords(
      {{1, 0, NODE_STAGE, "S"}, {2, 1, NODE_LEAF, "a"}, {3, 1, NODE_LEAF, "b"}, {4, 0, NODE_STAGE, "T"}});
  model.renameRecords(3, "renamed");
  QCOMPARE(model.indexOfId(3).data().toString(), QStringLiteral("renamed"));
  QCOMPARE(model.indexOfId(3).data(ArticleNodeModel::kImageRole).toInt(), int(articles::kArticleImage));
  QCOMPARE(model.indexOfId(4).data(ArticleNodeModel::kImageRole).toInt(), int(articles::kStageImage));
}

void ArticleNodeModelTest::everyCommandKeepsExpandedStagesAndTheCurrentNode() {
  // Stage S (1) holds article B (2) and stage C (3), C holds article A (4); stage T (5)
  // holds article x (6). S and C are expanded, T is not.
  const std::vector<ArticleNodeRecord> records = {{1, 0, NODE_STAGE, "S"}, {2, 1, NODE_LEAF, "B"},
                                                  {3, 1, NODE_STAGE, "C"}, {4, 3, NODE_LEAF, "A"},
                                                  {5, 0, NODE_STAGE, "T"}, {6, 5, NODE_LEAF, "x"}};
  using Shown = std::vector<std::pair<int, int>>;  // id, parent id: depth first
  // One command and what must hold after it: the nodes in depth-first order with their parents,
  // and the id that is then current.
  struct Case {
    const char* what;
    int current;
    std::function<void(ArticleNodeModel&)> command;
    Shown shown;
    int currentAfter;
  };
  const std::vector<Case> cases = {
      {"a new article in an expanded stage",
       4,
       [](ArticleNodeModel& m) {
         m.appendRecord({7, 3, NODE_LEAF, "new"});
       },
       {{1, 0}, {2, 1}, {3, 1}, {4, 3}, {7, 3}, {5, 0}, {6, 5}},
       4},
      {"a new stage at the top level",
       4,
       [](ArticleNodeModel& m) {
         m.appendRecord({7, 0, NODE_STAGE, "new"});
       },
       {{1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 0}, {6, 5}, {7, 0}},
       4},
      {"a rename",
       4,
       [](ArticleNodeModel& m) { m.renameRecords(4, "renamed"); },
       {{1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 0}, {6, 5}},
       4},
      {"an article before the current one deleted",
       4,
       [](ArticleNodeModel& m) { m.removeRecords({2}); },
       {{1, 0}, {3, 1}, {4, 3}, {5, 0}, {6, 5}},
       4},
      {"a subtree beside the current one deleted",
       4,
       [](ArticleNodeModel& m) {
         m.removeRecords({5, 6});
       },
       {{1, 0}, {2, 1}, {3, 1}, {4, 3}},
       4},
      {"the stage above the current node's stage deleted",
       4,
       [](ArticleNodeModel& m) { m.removeStageKeepingChildren(1); },
       {{2, 0}, {3, 0}, {4, 3}, {5, 0}, {6, 5}},
       4},
      {"the current node's stage deleted",
       4,
       [](ArticleNodeModel& m) { m.removeStageKeepingChildren(3); },
       {{1, 0}, {2, 1}, {4, 1}, {5, 0}, {6, 5}},
       4},
      // The current stage goes: the node that takes its row becomes current.
      {"the current stage deleted",
       1,
       [](ArticleNodeModel& m) { m.removeStageKeepingChildren(1); },
       {{2, 0}, {3, 0}, {4, 3}, {5, 0}, {6, 5}},
       2},
  };
  for (const Case& c : cases) {
    ArticleNodeModel model({});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTreeView view;
    view.setModel(&model);
    view.show();
    // Each case starts from the same six records and the same expanded stages, so the cases do not
    // depend on their order.
    model.resetRecords(records);
    view.expand(model.indexOfId(1));
    view.expand(model.indexOfId(3));
    view.setCurrentIndex(model.indexOfId(c.current));
    // Persistent indexes are taken before the command, as a view holds them. Qt updates them just
    // through the model's change signals, so a wrong or missing signal shows up as an index that
    // points elsewhere.
    std::map<int, QPersistentModelIndex> persistent;
    for (const ArticleNodeRecord& record : records) persistent[record.id] = model.indexOfId(record.id);

    c.command(model);
    // Lets the view finish work it has put off until the event loop runs, before its state is
    // read.
    QCoreApplication::processEvents();
    Shown shown;
    collect(model, QModelIndex(), shown);
    QVERIFY2(shown == c.shown, c.what);
    for (const auto& [id, parent] : shown) {
      // A node the command added has no earlier index. The count check also keeps operator[] from
      // inserting an empty one for it.
      if (persistent.count(id) != 0) QVERIFY2(persistent[id] == model.indexOfId(id), c.what);
      // Checks both directions: S and C stay expanded where they are still shown, and no other
      // node becomes expanded, such as T or the new stage 7.
      QVERIFY2(view.isExpanded(model.indexOfId(id)) == (id == 1 || id == 3), c.what);
    }
    QVERIFY2(ArticleNodeModel::idOf(view.currentIndex()) == c.currentAfter, c.what);
  }
}

void ArticleNodeModelTest::readingTheRecordsLeavesEveryRecordInPlace() {
  ArticleNodeModel model({});
  model.resetRecords({{1, 0, NODE_LEAF, "a"}, {2, 0, NODE_LEAF, "b"}, {3, 0, NODE_LEAF, "c"}});
  model.removeRecords({1});
  // The address is taken before records() is called. If reading the records moved or compacted
  // them, the second lookup would give a different address and this pointer could dangle.
  const ArticleNodeRecord* shown = model.shownRecord(3);
  QCOMPARE(model.records().size(), std::size_t(2));
  QCOMPARE(model.shownRecord(3), shown);
  QCOMPARE(shown->name, std::string("c"));
}

void ArticleNodeModelTest::aLargeTreeLoadsWhetherOrNotItsTitlesGetAThread() {
  std::vector<ArticleNodeRecord> records;
  const std::vector<int> hits = largeTree(records);
  // The same tree is loaded with the platform's thread starter and with three that refuse threads.
  // Row count and finds must come out the same, so a refused thread may cost time but no titles.
  for (const platform::ThreadStarter& threads :
       {platform::ThreadStarter(platform::startThread), qvtest::refusingThreads(0), qvtest::refusingThreads(1),
        qvtest::refusingThreads(1, qvtest::Refusal::kNoMemory)}) {
    ArticleNodeModel model({}, nullptr, threads);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetRecords(records);
    QCOMPARE(model.rowCount(model.indexOfId(1)), 200000);
    // The search is in capitals while the titles have "Treffer", so this also covers case folding
    // of a large tree.
    QCOMPARE(foundIds(model, "TREFFER"), hits);
  }
}

void ArticleNodeModelTest::aLoadThatRunsOutOfMemoryEndsItsResetShowingNothing() {
  // The titles' threads find no memory.
  const platform::ThreadStarter withoutMemory = [](std::function<void()> work) {
    return std::thread([work = std::move(work)] {
      // The flag is thread_local, so it has to be set inside the new thread. The thread that calls
      // resetRecords can still allocate, and the failure ends with the worker.
      t_allocationsFail = true;
      work();
    });
  };
  std::vector<ArticleNodeRecord> records;
  largeTree(records);
  ArticleNodeModel model({}, nullptr, withoutMemory);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  // This small load has to succeed with the same starter. It gives the failing load an old tree
  // and an old find to clear away.
  model.resetRecords({{1, 0, NODE_STAGE, "Before"}, {2, 1, NODE_LEAF, "Treffer before"}});
  // The spies are made after the first load, so they count the signals of the failing one alone.
  QSignalSpy began(&model, &QAbstractItemModel::modelAboutToBeReset);
  QSignalSpy ended(&model, &QAbstractItemModel::modelReset);

  bool threw = false;
  try {
    // The memory runs out on a worker thread, yet the exception has to arrive here, on the thread
    // that asked for the load.
    model.resetRecords(records);
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  QVERIFY(threw);
  QCOMPARE(began.count(), 1);
  // A reset that was begun must also be ended when the load throws, or attached views would stay
  // in the middle of it.
  QCOMPARE(ended.count(), 1);
  QCOMPARE(model.rowCount(), 0);
  QCOMPARE(model.recordCount(), std::size_t(0));
  // The search must be emptied together with the rows: neither "Treffer before" nor a title from
  // the failed load may be found.
  QVERIFY(foundIds(model, "treffer").empty());
  // The model takes what comes next as ever.
  model.appendRecord({3, 0, NODE_LEAF, "Treffer after"});
  QCOMPARE(foundIds(model, "treffer"), std::vector<int>{3});
  model.resetRecords({{4, 0, NODE_LEAF, "Treffer again"}});
  QCOMPARE(foundIds(model, "treffer"), std::vector<int>{4});
}

void ArticleNodeModelTest::anEditThatRunsOutOfMemoryMidwayEndsWhatItAnnouncedShowingNothing() {
  // Memory runs out once the view has been told a change begins, as the tree makes it.
  struct Case {
    const char* what;
    std::function<void(ArticleNodeModel&)> change;
  };
  const std::vector<Case> cases = {
      {"an append",
       [](ArticleNodeModel& model) {
         model.appendRecord({5, 1, NODE_LEAF, "Treffer new"});
       }},
      {"a removal", [](ArticleNodeModel& model) { model.removeRecords({2}); }},
      {"a stage removed, its children kept", [](ArticleNodeModel& model) { model.removeStageKeepingChildren(1); }},
  };
  for (const Case& c : cases) {
    ArticleNodeModel model({});
    QTreeView view;
    view.setModel(&model);
    const std::vector<ArticleNodeRecord> records = {
        {1, 0, NODE_STAGE, "Stage"}, {2, 1, NODE_LEAF, "Treffer a"}, {3, 1, NODE_LEAF, "Treffer b"}};
    // Each kind of change once first, so that what Qt keeps for the next one is there.
    model.resetRecords(records);
    // An append and a stage removal run here without a failure; the reload afterwards restores the
    // three records that the tested change starts from.
    model.appendRecord({4, 1, NODE_LEAF, "Treffer c"});
    model.removeStageKeepingChildren(1);
    model.resetRecords(records);
    view.expandAll();
    // Made after the trial changes, so each count starts at zero for the change under test.
    QSignalSpy aboutToInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy aboutToMove(&model, &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    bool armed = false;
    // Connected last: the view and the spies find memory for their own work on the signal.
    const auto arm = [&armed] { t_nextAllocationFails = std::exchange(armed, false); };
    connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, arm);
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, arm);
    connect(&model, &QAbstractItemModel::rowsAboutToBeMoved, arm);

    // Armed just before the change, so the test's own set-up cannot use up the failure.
    armed = true;
    bool threw = false;
    try {
      c.change(model);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    // Both flags are cleared before the checks. If the change announced nothing or allocated
    // nothing, a leftover failure would otherwise hit the test's own allocations.
    armed = false;
    t_nextAllocationFails = false;
    QVERIFY2(threw, c.what);
    // Exactly one announcement of any kind: the change failed after its first signal and began no
    // other.
    QVERIFY2(aboutToInsert.count() + aboutToRemove.count() + aboutToMove.count() == 1, c.what);
    // Each begun change needs its matching end signal, even after the exception. The two kinds a
    // case does not use compare 0 with 0.
    QVERIFY2(inserted.count() == aboutToInsert.count(), c.what);
    QVERIFY2(removed.count() == aboutToRemove.count(), c.what);
    QVERIFY2(moved.count() == aboutToMove.count(), c.what);
    // One reset follows the closed change and tells the view that the tree is now empty, which the
    // next checks confirm for rows, records and finds.
    QVERIFY2(reset.count() == 1, c.what);
    QVERIFY2(model.rowCount() == 0, c.what);
    QVERIFY2(model.recordCount() == 0, c.what);
    QVERIFY2(foundIds(model, "treffer").empty(), c.what);
    // The model and its view take what comes next as ever.
    model.appendRecord({6, 0, NODE_LEAF, "Treffer after"});
    // The append lands in an empty model, so 6 is the single find and the single row; titles from
    // before the failure must not return.
    QVERIFY2(foundIds(model, "treffer") == std::vector<int>{6}, c.what);
    QVERIFY2(view.model()->rowCount() == 1, c.what);
    model.resetRecords(records);
    QVERIFY2(foundIds(model, "treffer") == (std::vector<int>{2, 3}), c.what);
  }
}

QTEST_MAIN(ArticleNodeModelTest)
#include "ArticleNodeModel_test.moc"

// The article tree's model over the node records: checked by Qt's model tester on stored
// links that cannot be trusted, and through the changes the pane makes in place.

#include "articles/widgets/ArticleNodeModel.h"

#include "articles/ArticleTreeModel.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QTreeView>

#include <vector>

using articles::ArticleNodeModel;

class ArticleNodeModelTest : public QObject {
  Q_OBJECT
 private slots:
  void shapeFollowsThePlanOnAnyLinks();
  void changesInPlaceKeepWhatTheViewShows();
};

namespace {

// Every id shown, depth first, with its parent's id.
void collect(const ArticleNodeModel& model, const QModelIndex& parent, std::vector<std::pair<int, int>>& shown) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex child = model.index(row, 0, parent);
    QCOMPARE(child.parent(), parent);
    shown.emplace_back(ArticleNodeModel::idOf(child), parent.isValid() ? ArticleNodeModel::idOf(parent) : 0);
    collect(model, child, shown);
  }
}

}  // namespace

void ArticleNodeModelTest::shapeFollowsThePlanOnAnyLinks() {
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
  };
  for (const std::vector<ArticleNodeRecord>& records : cases) {
    ArticleNodeModel model({});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.resetRecords(records);
    std::vector<std::pair<int, int>> shown;
    collect(model, QModelIndex(), shown);
    std::vector<std::pair<int, int>> planned;
    for (const articles::TreePlacement& placement : articles::planArticleTree(records)) {
      const ArticleNodeRecord& record = records[placement.record];
      planned.emplace_back(record.id, placement.parent < 0 ? 0 : record.parent_id);
    }
    QCOMPARE(shown, planned);
    for (const auto& [id, parent] : shown) QCOMPARE(ArticleNodeModel::idOf(model.indexOfId(id)), id);
    for (int hidden : {0, 6, 7, 9, 99}) QVERIFY(!model.indexOfId(hidden).isValid());
  }
  // Ids far apart and negative take the sorted look-ups; the shape is the same.
  ArticleNodeModel model({});
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  model.resetRecords({{2000000000, 1000000000, NODE_LEAF, "farther"},
                      {1000000000, 0, NODE_STAGE, "far"},
                      {-5, 0, NODE_LEAF, "negative"},
                      {7, -5, NODE_LEAF, "under negative"},
                      {1000000000, 0, NODE_LEAF, "duplicate"}});
  std::vector<std::pair<int, int>> shown;
  collect(model, QModelIndex(), shown);
  QCOMPARE(shown, (std::vector<std::pair<int, int>>{{1000000000, 0}, {2000000000, 1000000000}, {-5, 0}, {7, -5}}));
  QCOMPARE(model.indexOfId(7).parent(), model.indexOfId(-5));
}

void ArticleNodeModelTest::changesInPlaceKeepWhatTheViewShows() {
  ArticleNodeModel model({});
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  QTreeView view;
  view.setModel(&model);
  model.resetRecords(
      {{1, 0, NODE_STAGE, "S"}, {2, 1, NODE_LEAF, "a"}, {3, 1, NODE_LEAF, "b"}, {4, 0, NODE_STAGE, "T"}});
  view.expand(model.indexOfId(1));
  view.setCurrentIndex(model.indexOfId(3));

  model.appendRecord({5, 1, NODE_LEAF, "new"});
  QCOMPARE(model.indexOfId(5).row(), 2);
  QCOMPARE(model.indexOfId(5).parent(), model.indexOfId(1));
  model.appendRecord({6, 42, NODE_LEAF, "no parent shown"});
  QVERIFY(!model.indexOfId(6).isValid());
  QCOMPARE(model.records().size(), std::size_t(6));

  model.removeRecords({2});
  QCOMPARE(model.rowCount(model.indexOfId(1)), 2);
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
  QCOMPARE(shown, (std::vector<std::pair<int, int>>{{2, 0}, {3, 0}, {4, 3}, {5, 0}, {6, 0}}));
  // A subtree listed root first goes with its records; a later append finds its place.
  model.removeRecords({3, 4});
  model.appendRecord({7, 0, NODE_LEAF, "new"});
  shown.clear();
  collect(model, QModelIndex(), shown);
  QCOMPARE(shown, (std::vector<std::pair<int, int>>{{2, 0}, {5, 0}, {6, 0}, {7, 0}}));
  std::vector<int> ids;
  for (const ArticleNodeRecord& record : model.records()) ids.push_back(record.id);
  QCOMPARE(ids, (std::vector<int>{2, 5, 6, 7}));
  QCOMPARE(model.indexOfId(7).row(), 3);
  QCOMPARE(model.findArticles(QStringLiteral("E")).size(), std::size_t(3));  // before, after, new

  model.resetRecords(
      {{1, 0, NODE_STAGE, "S"}, {2, 1, NODE_LEAF, "a"}, {3, 1, NODE_LEAF, "b"}, {4, 0, NODE_STAGE, "T"}});
  model.renameRecords(3, "renamed");
  QCOMPARE(model.indexOfId(3).data().toString(), QStringLiteral("renamed"));
  QCOMPARE(model.indexOfId(3).data(ArticleNodeModel::kImageRole).toInt(), int(articles::kArticleImage));
  QCOMPARE(model.indexOfId(4).data(ArticleNodeModel::kImageRole).toInt(), int(articles::kStageImage));
}

QTEST_MAIN(ArticleNodeModelTest)
#include "ArticleNodeModel_test.moc"

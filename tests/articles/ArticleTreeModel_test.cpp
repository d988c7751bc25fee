// The tree's shape and subtree collection, worked out from node records: record order,
// children stored before their parents, and the guards against id 0, repeated ids and cycles.

#include "articles/ArticleTreeModel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using articles::collectSubtreeIds;
using articles::planArticleTree;

namespace {

ArticleNodeRecord node(int id, int parent, int type = NODE_STAGE) {
  return {id, parent, type, "n" + std::to_string(id)};
}

// The plan as "id<parent id" strings, in placement order, for readable comparisons.
std::vector<std::string> describe(const std::vector<ArticleNodeRecord>& records) {
  const auto plan = planArticleTree(records);
  std::vector<std::string> out;
  for (const auto& placement : plan) {
    const int parentId = placement.parent < 0 ? 0 : records[plan[placement.parent].record].id;
    out.push_back(std::to_string(records[placement.record].id) + "<" + std::to_string(parentId));
  }
  return out;
}

}  // namespace

TEST(ArticleTreePlan, PlacesDepthFirstInRecordOrder) {
  // 4 is stored before its parent 3; 2 and 5 are siblings under 1 in record order.
  const std::vector<ArticleNodeRecord> records = {node(1, 0), node(4, 3, 1), node(2, 1, 1), node(3, 0), node(5, 1, 1)};
  EXPECT_EQ(describe(records), (std::vector<std::string>{"1<0", "2<1", "5<1", "3<0", "4<3"}));
}

TEST(ArticleTreePlan, EmptyRecordsGiveAnEmptyPlan) { EXPECT_TRUE(planArticleTree({}).empty()); }

TEST(ArticleTreePlan, BadLinksGetNoPlaceAndTheWalkEnds) {
  struct Case {
    const char* what;
    std::vector<ArticleNodeRecord> records;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a record with id 0 at the top level", {node(0, 0), node(1, 0)}, {"1<0"}},
      {"children of id 0 stay at the top level only", {node(0, 0), node(7, 0)}, {"7<0"}},
      {"a self-loop", {node(1, 1), node(2, 0)}, {"2<0"}},
      {"a cycle not reaching the top level", {node(1, 2), node(2, 1), node(3, 0)}, {"3<0"}},
      {"a parent that does not exist", {node(1, 9), node(2, 0)}, {"2<0"}},
      {"a repeated id is placed once", {node(1, 0), node(2, 1), node(1, 2), node(2, 0)}, {"1<0", "2<1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.records), c.expected) << c.what;
}

TEST(ArticleTreePlan, ADeepChainDoesNotExhaustTheStack) {
  std::vector<ArticleNodeRecord> chain;
  for (int id = 1; id <= 200000; ++id) chain.push_back(node(id, id - 1));
  const auto plan = planArticleTree(chain);
  ASSERT_EQ(plan.size(), chain.size());
  EXPECT_EQ(plan.back().parent, static_cast<int>(plan.size()) - 2);
}

TEST(ArticleTreeImages, FollowTheNodeType) {
  // type: image, selected image.
  const int expected[][3] = {{0, 0, 1}, {1, 2, 2}, {2, 2, 2}, {-1, 0, 2}};
  for (const auto& e : expected) {
    EXPECT_EQ(articles::imageForNodeType(e[0]), e[1]) << "type " << e[0];
    EXPECT_EQ(articles::selectedImageForNodeType(e[0]), e[2]) << "type " << e[0];
  }
}

TEST(ArticleSubtree, CollectsLevelByLevelRootFirst) {
  const std::vector<ArticleNodeRecord> records = {node(1, 0),    node(2, 1), node(3, 2, 1), node(4, 1, 1),
                                                  node(5, 2, 1), node(6, 0), node(7, 6, 1)};
  EXPECT_EQ(collectSubtreeIds(records, 1), (std::vector<int>{1, 2, 4, 3, 5}));
  EXPECT_EQ(collectSubtreeIds(records, 4), (std::vector<int>{4}));
  // A root that is not in the records (added after the last reload) is still collected.
  EXPECT_EQ(collectSubtreeIds(records, 42), (std::vector<int>{42}));
}

TEST(ArticleSubtree, EndsOnCyclesAndNeverCollectsIdZero) {
  struct Case {
    const char* what;
    std::vector<ArticleNodeRecord> records;
    int root;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"a two-node cycle", {node(1, 2), node(2, 1)}, 1, {1, 2}},
      {"a self-loop", {node(1, 1), node(2, 1)}, 1, {1, 2}},
      {"a descendant pointing back at the root", {node(1, 0), node(2, 1), node(1, 2)}, 1, {1, 2}},
      {"a record with id 0 below the root", {node(1, 0), node(0, 1), node(3, 0)}, 1, {1}},
      {"root id 0 collects nothing", {node(1, 0), node(2, 0)}, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(collectSubtreeIds(c.records, c.root), c.expected) << c.what;
}

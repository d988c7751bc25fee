// The tree's images by node type, and the subtree collection from node records: record
// order, and the guards against id 0, repeated ids and cycles.

#include "articles/ArticleTreeModel.h"

#include "database/NodeRecords.h"
#include "database/SubtreeIds.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using database::collectSubtreeIds;

namespace {

ArticleNodeRecord node(int id, int parent, int type = NODE_STAGE) {
  return {id, parent, type, "n" + std::to_string(id)};
}

}  // namespace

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

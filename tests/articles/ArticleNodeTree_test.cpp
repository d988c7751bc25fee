// The article tree of plain nodes: which records show where, on stored links that cannot be
// trusted, and how each change leaves the same tree a reload of the records would build.

#include "articles/ArticleNodeTree.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using articles::ArticleNodeTree;

namespace {

// Builds article trees from flat record lists and compares what shows with short texts such as
// "4<3", node 4 under parent 3. The describe helper walks down from the top level, whose id is 0,
// and checks at each node that row and parent agree with the way it came. The tests feed in
// damaged links or apply changes, then compare both the changed tree and a new one built from its
// records. A removal takes two calls, hide for the view and markRemoved for the records, and
// compactIfDue later frees the space.
ArticleNodeRecord node(int id, int parent, int type = NODE_STAGE) {
  return {id, parent, type, "n" + std::to_string(id)};
}

// The shown nodes as "id<parent id", depth first, each level in row order.
std::vector<std::string> describe(const ArticleNodeTree& tree) {
  std::vector<std::string> out;
  // The walk keeps its own stack in a vector, so a deep tree costs heap memory and not call depth.
  // Each entry remembers the next row to visit under its parent.
  std::vector<std::pair<int, std::size_t>> stack{{ArticleNodeTree::kTopLevel, 0}};  // parent, next row
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next == tree.childCount(parent)) {
      stack.pop_back();
      continue;
    }
    const int id = tree.childAt(parent, next);
    EXPECT_EQ(tree.rowOf(id), static_cast<int>(next));
    EXPECT_EQ(tree.parentOf(id), parent);
    out.push_back(std::to_string(id) + "<" + std::to_string(parent));
    // This has to come before emplace_back, which may move the vector's contents and leave both
    // references dangling.
    ++next;
    stack.emplace_back(id, 0);
  }
  return out;
}

std::vector<std::string> describe(std::vector<ArticleNodeRecord> records) {
  ArticleNodeTree tree;
  tree.reset(std::move(records));
  return describe(tree);
}

}  // namespace

TEST(ArticleNodeTree, ShowsDepthFirstInRecordOrder) {
  // 4 is stored before its parent 3; 2 and 5 are siblings under 1 in record order.
  EXPECT_EQ(describe({node(1, 0), node(4, 3, 1), node(2, 1, 1), node(3, 0), node(5, 1, 1)}),
            (std::vector<std::string>{"1<0", "2<1", "5<1", "3<0", "4<3"}));
  // The type is spelled out because a bare {} could just as well make an ArticleNodeTree for the
  // other overload.
  EXPECT_TRUE(describe(std::vector<ArticleNodeRecord>{}).empty());
}

TEST(ArticleNodeTree, BadLinksDoNotShowAndTheWalkEnds) {
  struct Case {
    const char* what;
    std::vector<ArticleNodeRecord> records;
    std::vector<std::string> expected;
  };
  // A node shows only if its links lead up to the top level. For a repeated id the first record
  // decides: in that case 1 stays at the top and 2 under 1, and the later links 1 to 2 and 2 to 0
  // are ignored.
  const std::vector<Case> cases = {
      {"a record with id 0 at the top level", {node(0, 0), node(1, 0)}, {"1<0"}},
      {"a self-loop", {node(1, 1), node(2, 0)}, {"2<0"}},
      {"a cycle not reaching the top level", {node(1, 2), node(2, 1), node(3, 0)}, {"3<0"}},
      {"a parent that does not exist", {node(1, 9), node(2, 0)}, {"2<0"}},
      {"a repeated id shows once", {node(1, 0), node(2, 1), node(1, 2), node(2, 0)}, {"1<0", "2<1"}},
      {"ids far apart and negative",
       {node(2000000000, 1000000000), node(1000000000, 0), node(-5, 0), node(7, -5), node(1000000000, 0)},
       {"1000000000<0", "2000000000<1000000000", "-5<0", "7<-5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.records), c.expected) << c.what;
}

TEST(ArticleNodeTree, ADeepChainDoesNotExhaustTheStack) {
  std::vector<ArticleNodeRecord> chain;
  // Each node hangs under the one before it, starting with 1 under the top level, so the tree is
  // 200000 levels deep. Recursing once per level could overflow the call stack.
  for (int id = 1; id <= 200000; ++id) chain.push_back(node(id, id - 1));
  ArticleNodeTree tree;
  tree.reset(chain);
  EXPECT_EQ(tree.shownSubtreeIds(1).size(), chain.size());
  EXPECT_EQ(tree.parentOf(200000), 199999);
  tree.hide(1);
  EXPECT_FALSE(tree.isShown(200000));
}

TEST(ArticleNodeTree, EveryChangeLeavesWhatAReloadOfTheRecordsShows) {
  // Stage 1 holds 2 and stage 3, 3 holds 4; 5 and 6 at the top; 7 repeats id 2 under 5.
  const std::vector<ArticleNodeRecord> start = {
      node(1, 0), node(2, 1, 1), node(3, 1), node(4, 3, 1), node(5, 0), node(6, 0, 1), {2, 5, NODE_LEAF, "repeat"}};
  // Row 0 is taken each time because every move shortens the list of children. The stage may be
  // hidden only once it is empty, as hiding takes everything below it out of view.
  const auto moveChildrenUp = [](ArticleNodeTree& tree, int stage) {
    const int parent = tree.parentOf(stage);
    while (tree.childCount(stage) > 0) tree.moveTo(tree.childAt(stage, 0), parent);
    tree.hide(stage);
    tree.markRemoved({stage});
  };
  struct Case {
    const char* what;
    std::function<void(ArticleNodeTree&)> change;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a node appended under a stage",
       [](ArticleNodeTree& t) { t.append(node(8, 3, 1)); },
       {"1<0", "2<1", "3<1", "4<3", "8<3", "5<0", "6<0"}},
      {"a node appended under a node that does not show",
       [](ArticleNodeTree& t) { t.append(node(8, 42)); },
       {"1<0", "2<1", "3<1", "4<3", "5<0", "6<0"}},
      {"an appended repeat of a shown id",
       [](ArticleNodeTree& t) { t.append(node(4, 0)); },
       {"1<0", "2<1", "3<1", "4<3", "5<0", "6<0"}},
      {"a subtree removed root first",
       [](ArticleNodeTree& t) {
         t.hide(3);
         // Hiding 3 already takes 4 out of view, but the records are marked by id, so both ids are
         // named.
         t.markRemoved({3, 4});
       },
       {"1<0", "2<1", "5<0", "6<0"}},
      {"a stage removed with its children moved up among its siblings in record order",
       [&](ArticleNodeTree& t) { moveChildrenUp(t, 1); },
       {"2<0", "3<0", "4<3", "5<0", "6<0"}},
      {"an inner stage removed with its child moved up",
       [&](ArticleNodeTree& t) { moveChildrenUp(t, 3); },
       {"1<0", "2<1", "4<1", "5<0", "6<0"}},
      {"a repeated id removed takes all its records",
       [](ArticleNodeTree& t) {
         t.hide(2);
         // Id 2 has a second record under 5. If only the first were removed, a reload would bring
         // the node back as "2<5".
         t.markRemoved({2});
       },
       {"1<0", "3<1", "4<3", "5<0", "6<0"}},
  };
  for (const auto& c : cases) {
    ArticleNodeTree tree;
    tree.reset(start);
    c.change(tree);
    EXPECT_EQ(describe(tree), c.expected) << c.what;
    // A record left with an old parent or in the wrong place would show up here, even if the live
    // tree looked right.
    EXPECT_EQ(describe(tree.records()), c.expected) << c.what << ": as reloaded";
  }
}

TEST(ArticleNodeTree, RenameReachesEveryRecordOfTheId) {
  ArticleNodeTree tree;
  tree.reset({node(1, 0), node(2, 1, 1), {2, 0, NODE_LEAF, "repeat"}, node(3, 0)});
  // The result lists the positions of the renamed records. The repeat at position 2 does not show,
  // but it is renamed as well, so that all records of the id agree.
  EXPECT_EQ(tree.rename(2, "two"), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(tree.rename(3, "three"), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(tree.rename(42, "none").empty());
  std::vector<std::string> names;
  for (const ArticleNodeRecord& record : tree.records()) names.push_back(record.name);
  EXPECT_EQ(names, (std::vector<std::string>{"n1", "two", "two", "three"}));
}

TEST(ArticleNodeTree, RecordsStayInPlaceUntilManyAreRemoved) {
  std::vector<ArticleNodeRecord> records;
  for (int id = 1; id <= 3000; ++id) records.push_back(node(id, 0, 1));
  ArticleNodeTree tree;
  tree.reset(records);
  // This address is compared after the first removal: marking a record must not move the others.
  const ArticleNodeRecord* last = tree.shownRecord(3000);
  tree.hide(1);
  tree.markRemoved({1});
  // Reading never moves a record.
  EXPECT_EQ(tree.records().size(), std::size_t(2999));
  EXPECT_EQ(tree.recordCount(), std::size_t(2999));
  EXPECT_EQ(tree.storedRecord(3000), last);
  EXPECT_EQ(tree.shownRecord(3000), last);
  // An empty result means that nothing was dropped, so record positions kept by a caller still
  // hold.
  EXPECT_TRUE(tree.compactIfDue().empty());

  // Once the removed records outnumber the others, the next change drops them.
  std::vector<int> many;
  for (int id = 2; id <= 2500; ++id) many.push_back(id);
  for (int id : many) tree.hide(id);
  // Now 2500 records are removed and 500 remain, which makes compaction due.
  tree.markRemoved(many);
  // The result has one entry per old position, telling whether that record stayed: position 0 held
  // id 1, now gone, and position 2999 holds id 3000. A caller can use it to drop the same entries
  // from a parallel list.
  const std::vector<char> kept = tree.compactIfDue();
  ASSERT_EQ(kept.size(), std::size_t(3000));
  EXPECT_FALSE(kept[0]);
  EXPECT_TRUE(kept[2999]);
  EXPECT_EQ(tree.slotCount(), std::size_t(500));
  // Ids 2501 to 3000 remain, so the last one has moved up to row 499.
  EXPECT_EQ(tree.rowOf(3000), 499);
  EXPECT_EQ(tree.shownRecord(3000)->id, 3000);
  EXPECT_EQ(describe(tree).front(), "2501<0");
}

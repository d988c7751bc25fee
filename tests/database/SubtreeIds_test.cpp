// The subtree walk over book records: the same order and the same guards as over article
// records, with the book's path standing where an article has its name.
#include "database/SubtreeIds.h"

#include "database/NodeRecords.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

BookNodeRecord book(int id, int parent, int type = NODE_STAGE) {
  return {id, parent, type, "/books/" + std::to_string(id) + ".pdf"};
}

}  // namespace

TEST(BookSubtree, CollectsLevelByLevelAndEndsOnBadLinks) {
  struct Case {
    const char* what;
    std::vector<BookNodeRecord> records;
    int root;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"children before grandchildren, record order",
       {book(1, 0), book(2, 1), book(3, 2, NODE_LEAF), book(4, 1, NODE_LEAF), book(5, 2, NODE_LEAF), book(6, 0)},
       1,
       {1, 2, 4, 3, 5}},
      {"a two-node cycle", {book(1, 2), book(2, 1)}, 1, {1, 2}},
      {"a self-loop", {book(1, 1), book(2, 1)}, 1, {1, 2}},
      {"a record with id 0 below the root", {book(1, 0), book(0, 1)}, 1, {1}},
      {"root id 0 collects nothing", {book(1, 0)}, 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(database::collectSubtreeIds(c.records, c.root), c.expected) << c.what;
}

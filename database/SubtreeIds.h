#pragma once
// The ids of a node and everything below it, from the node records of a tree pane
// (ArticleNodeRecord, BookNodeRecord: anything with `id` and `parent_id`).
//
// Stored links cannot be trusted: a record may carry id 0 (the parent id of the top level),
// point at itself or take part in a cycle. The walk collects each id at most once and never
// descends into id 0, so it ends on any database.

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace database {

// The ids of `rootId` and everything below it in the records, level by level: the root first,
// then its children, then its grandchildren, each level in record order. Each id appears once
// and id 0 never appears; a root id of 0 collects nothing.
template <class NodeRecord>
std::vector<int> collectSubtreeIds(const std::vector<NodeRecord>& records, int rootId) {
  if (rootId == 0) return {};
  std::unordered_map<int, std::vector<std::size_t>> children;
  for (std::size_t i = 0; i < records.size(); ++i) children[records[i].parent_id].push_back(i);
  std::vector<int> ids{rootId};
  std::unordered_set<int> collected{0, rootId};
  // `ids` grows while it is walked: each id's children join the end, which yields the
  // level-by-level order.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto found = children.find(ids[i]);
    if (found == children.end()) continue;
    for (std::size_t recordIndex : found->second) {
      const int id = records[recordIndex].id;
      if (collected.insert(id).second) ids.push_back(id);
    }
  }
  return ids;
}

}  // namespace database

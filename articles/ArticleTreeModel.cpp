#include "articles/ArticleTreeModel.h"

#include <algorithm>
#include <utility>

namespace articles {

namespace {

// The record indexes ordered by parent id, each parent's list in record order: a parent's
// children are one range of it. Flat, so a million records cost no allocation apiece.
struct ChildIndex {
  std::vector<std::size_t> order;
  std::vector<int> parentIds;  // parent id of order[i], ascending

  explicit ChildIndex(const std::vector<ArticleNodeRecord>& records) : order(records.size()) {
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&records](std::size_t a, std::size_t b) { return records[a].parent_id < records[b].parent_id; });
    parentIds.reserve(order.size());
    for (std::size_t i : order) parentIds.push_back(records[i].parent_id);
  }
  // The range [first, last) of order holding the children of id.
  std::pair<std::size_t, std::size_t> childrenOf(int id) const {
    const auto range = std::equal_range(parentIds.begin(), parentIds.end(), id);
    return {static_cast<std::size_t>(range.first - parentIds.begin()),
            static_cast<std::size_t>(range.second - parentIds.begin())};
  }
};

// Which ids are placed already, over the sorted distinct ids of the records.
class PlacedIds {
 public:
  explicit PlacedIds(const std::vector<ArticleNodeRecord>& records) {
    m_ids.reserve(records.size() + 1);
    m_ids.push_back(0);
    for (const ArticleNodeRecord& record : records) m_ids.push_back(record.id);
    std::sort(m_ids.begin(), m_ids.end());
    m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
    m_placed.assign(m_ids.size(), 0);
  }
  // Marks the id placed; false when it was placed already.
  bool place(int id) {
    const std::size_t at = static_cast<std::size_t>(std::lower_bound(m_ids.begin(), m_ids.end(), id) - m_ids.begin());
    if (m_placed[at]) return false;
    m_placed[at] = 1;
    return true;
  }

 private:
  std::vector<int> m_ids;
  std::vector<char> m_placed;
};

}  // namespace

int imageForNodeType(int type) { return type > 0 ? kArticleImage : kStageImage; }

int selectedImageForNodeType(int type) { return type != 0 ? kArticleImage : kSelectedStageImage; }

std::vector<TreePlacement> planArticleTree(const std::vector<ArticleNodeRecord>& records) {
  const ChildIndex index(records);
  std::vector<TreePlacement> plan;
  plan.reserve(records.size());
  // Id 0 counts as placed from the start: it is the top level, never a node.
  PlacedIds placed(records);
  placed.place(0);

  // An explicit stack instead of recursion: a deep chain of stages must not exhaust the
  // call stack.
  struct Level {
    int placement;
    std::size_t next, end;
  };
  std::vector<Level> stack;
  const auto top = index.childrenOf(0);
  stack.push_back({-1, top.first, top.second});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.end) {
      stack.pop_back();
      continue;
    }
    const std::size_t recordIndex = index.order[level.next++];
    const int parentPlacement = level.placement;
    const int id = records[recordIndex].id;
    if (!placed.place(id)) continue;
    plan.push_back({recordIndex, parentPlacement});
    const auto children = index.childrenOf(id);
    if (children.first != children.second)
      stack.push_back({static_cast<int>(plan.size()) - 1, children.first, children.second});
  }
  return plan;
}

}  // namespace articles

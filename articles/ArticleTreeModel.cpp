#include "articles/ArticleTreeModel.h"

#include <algorithm>
#include <utility>

namespace articles {

namespace {

// The bound below which every id and parent id of the records lies, when they are dense
// enough (as stored ids are) to index flat tables directly; 0 when they are not.
int denseIdBound(const std::vector<ArticleNodeRecord>& records) {
  const long long limit = 4LL * static_cast<long long>(records.size()) + 1024;
  int highest = 0;
  for (const ArticleNodeRecord& record : records) {
    if (record.id < 0 || record.parent_id < 0 || record.id >= limit || record.parent_id >= limit) return 0;
    highest = std::max({highest, record.id, record.parent_id});
  }
  return highest + 1;
}

// The record indexes ordered by parent id, each parent's list in record order: a parent's
// children are one range of it. Flat, so a million records cost no allocation apiece; dense
// ids are counted into place, others sorted.
class ChildIndex {
 public:
  ChildIndex(const std::vector<ArticleNodeRecord>& records, int denseBound) : m_order(records.size()) {
    if (denseBound > 0) {
      m_start.assign(static_cast<std::size_t>(denseBound) + 1, 0);
      for (const ArticleNodeRecord& record : records) ++m_start[static_cast<std::size_t>(record.parent_id) + 1];
      for (std::size_t id = 1; id < m_start.size(); ++id) m_start[id] += m_start[id - 1];
      std::vector<std::size_t> next(m_start.begin(), m_start.end() - 1);
      for (std::size_t i = 0; i < records.size(); ++i)
        m_order[next[static_cast<std::size_t>(records[i].parent_id)]++] = i;
      return;
    }
    for (std::size_t i = 0; i < m_order.size(); ++i) m_order[i] = i;
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&records](std::size_t a, std::size_t b) { return records[a].parent_id < records[b].parent_id; });
    m_parentIds.reserve(m_order.size());
    for (std::size_t i : m_order) m_parentIds.push_back(records[i].parent_id);
  }
  std::size_t recordAt(std::size_t position) const { return m_order[position]; }
  // The range [first, last) of positions holding the children of id.
  std::pair<std::size_t, std::size_t> childrenOf(int id) const {
    if (!m_start.empty()) {
      if (id < 0 || static_cast<std::size_t>(id) + 1 >= m_start.size()) return {0, 0};
      return {m_start[static_cast<std::size_t>(id)], m_start[static_cast<std::size_t>(id) + 1]};
    }
    const auto range = std::equal_range(m_parentIds.begin(), m_parentIds.end(), id);
    return {static_cast<std::size_t>(range.first - m_parentIds.begin()),
            static_cast<std::size_t>(range.second - m_parentIds.begin())};
  }

 private:
  std::vector<std::size_t> m_order;
  std::vector<std::size_t> m_start;  // dense ids: where each parent id's children begin
  std::vector<int> m_parentIds;      // other ids: parent id of each position, ascending
};

// Which ids are placed already: a flag per id for dense ids, else per distinct sorted id.
class PlacedIds {
 public:
  PlacedIds(const std::vector<ArticleNodeRecord>& records, int denseBound) : m_dense(denseBound > 0) {
    if (m_dense) {
      m_placed.assign(static_cast<std::size_t>(denseBound), 0);
      return;
    }
    m_ids.reserve(records.size() + 1);
    m_ids.push_back(0);
    for (const ArticleNodeRecord& record : records) m_ids.push_back(record.id);
    std::sort(m_ids.begin(), m_ids.end());
    m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
    m_placed.assign(m_ids.size(), 0);
  }
  // Marks the id placed; false when it was placed already.
  bool place(int id) {
    const std::size_t at =
        m_dense ? static_cast<std::size_t>(id)
                : static_cast<std::size_t>(std::lower_bound(m_ids.begin(), m_ids.end(), id) - m_ids.begin());
    if (m_placed[at]) return false;
    m_placed[at] = 1;
    return true;
  }

 private:
  bool m_dense;
  std::vector<int> m_ids;
  std::vector<char> m_placed;
};

}  // namespace

int imageForNodeType(int type) { return type > 0 ? kArticleImage : kStageImage; }

int selectedImageForNodeType(int type) { return type != 0 ? kArticleImage : kSelectedStageImage; }

std::vector<TreePlacement> planArticleTree(const std::vector<ArticleNodeRecord>& records) {
  const int denseBound = denseIdBound(records);
  const ChildIndex index(records, denseBound);
  std::vector<TreePlacement> plan;
  plan.reserve(records.size());
  // Id 0 counts as placed from the start: it is the top level, never a node.
  PlacedIds placed(records, denseBound);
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
    const std::size_t recordIndex = index.recordAt(level.next++);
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

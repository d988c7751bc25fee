#include "articles/ArticleTreeModel.h"

#include <unordered_map>
#include <unordered_set>

namespace articles {

namespace {

// Record indexes by parent id, each list in record order.
using ChildIndex = std::unordered_map<int, std::vector<std::size_t>>;

ChildIndex indexByParent(const std::vector<ArticleNodeRecord>& records) {
  ChildIndex children;
  for (std::size_t i = 0; i < records.size(); ++i) children[records[i].parent_id].push_back(i);
  return children;
}

const std::vector<std::size_t>* childrenOf(const ChildIndex& index, int id) {
  auto found = index.find(id);
  return found == index.end() ? nullptr : &found->second;
}

}  // namespace

int imageForNodeType(int type) { return type > 0 ? kArticleImage : kStageImage; }

int selectedImageForNodeType(int type) { return type != 0 ? kArticleImage : kSelectedStageImage; }

std::vector<TreePlacement> planArticleTree(const std::vector<ArticleNodeRecord>& records) {
  const ChildIndex index = indexByParent(records);
  std::vector<TreePlacement> plan;
  plan.reserve(records.size());
  // Id 0 counts as placed from the start: it is the top level, never a node.
  std::unordered_set<int> placed{0};

  // An explicit stack instead of recursion: a deep chain of stages must not exhaust the
  // call stack.
  struct Level {
    int placement;
    const std::vector<std::size_t>* children;
    std::size_t next;
  };
  std::vector<Level> stack;
  if (const auto* top = childrenOf(index, 0)) stack.push_back({-1, top, 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.children->size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t recordIndex = (*level.children)[level.next++];
    const int parentPlacement = level.placement;
    const int id = records[recordIndex].id;
    if (!placed.insert(id).second) continue;
    plan.push_back({recordIndex, parentPlacement});
    if (const auto* children = childrenOf(index, id)) stack.push_back({static_cast<int>(plan.size()) - 1, children, 0});
  }
  return plan;
}

}  // namespace articles

#pragma once
// The shape of the article tree, worked out from the node records alone, so that the pane
// and its tests share one walk over the stored parent links.
//
// Stored links cannot be trusted: a record may carry id 0 (the parent id of the top level),
// point at itself or take part in a cycle. Every walk here places or collects an id at most
// once and never descends into id 0, so it ends on any database.

#include "database/CDatabaseLayer.h"
#include "database/SubtreeIds.h"

#include <cstddef>
#include <vector>

namespace articles {

// Tree images: a stage, a selected stage, an article.
enum ArticleTreeImage { kStageImage = 0, kSelectedStageImage = 1, kArticleImage = 2 };

// The image of a node of the given type: an article image for a positive type, else a stage.
int imageForNodeType(int type);
// The selected image: the article image for any type but 0, the selected stage for 0.
int selectedImageForNodeType(int type);

// One record placed in the tree: `record` indexes the record vector, `parent` the placement
// of its parent in the plan (-1 for the top level). Placements come depth first in record
// order, so a parent always comes before its children.
struct TreePlacement {
  std::size_t record;
  int parent;
};

// Places every record whose parent chain leads to the top level (parent id 0). Siblings keep
// their record order; children stored before their parents still attach. Records with id 0,
// records already placed under the same id and records in cycles get no placement.
std::vector<TreePlacement> planArticleTree(const std::vector<ArticleNodeRecord>& records);

// The ids of a node and everything below it (the walk the book tree shares).
using database::collectSubtreeIds;

}  // namespace articles

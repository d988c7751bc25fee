/*
 * Maps a node's stored type to its tree images, unselected and selected.
 */
#include "articles/ArticleTreeModel.h"

namespace articles {

int imageForNodeType(int type) { return type > 0 ? kArticleImage : kStageImage; }

int selectedImageForNodeType(int type) { return type != 0 ? kArticleImage : kSelectedStageImage; }

}  // namespace articles

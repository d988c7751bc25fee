#pragma once
// How the article tree shows a node of each stored type.

namespace articles {

// Tree images: a stage, a selected stage, an article.
enum ArticleTreeImage { kStageImage = 0, kSelectedStageImage = 1, kArticleImage = 2 };

// The image of a node of the given type: an article image for a positive type, else a stage.
int imageForNodeType(int type);
// The selected image: the article image for any type but 0, the selected stage for 0.
int selectedImageForNodeType(int type);

}  // namespace articles

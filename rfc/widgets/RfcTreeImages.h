#pragma once
// The strip of ten 16x16 tree images (res::IDB_TREE_IMAGES) that the reader's index trees
// and the book tree share: tiles 0 and 1 are a stage and a selected stage (the book tree),
// 2 to 4 the reader's. The strip's top-left pixel is its mask colour.

#include <QIcon>
#include <QImage>
#include <QList>

namespace rfc {

inline constexpr int kPageItemImage = 3;
inline constexpr int kSectionItemImage = 4;

// The whole strip, to be cut with panes::CreateMaskedImageList.
QImage treeImageStrip();

// The reader's icons: every tile masked, each carrying tile 2 as its look when selected.
const QList<QIcon>& readerTreeIcons();

}  // namespace rfc

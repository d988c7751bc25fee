#pragma once
// The ten 16x16 images of the reader's index trees, each masked with the colour of its
// top-left pixel. Every icon carries image 2 as its look when selected.

#include <QIcon>
#include <QList>

namespace rfc {

inline constexpr int kPageItemImage = 3;
inline constexpr int kSectionItemImage = 4;

const QList<QIcon>& readerTreeIcons();

}  // namespace rfc

#pragma once
// Tree images cut from a strip of 16 by 16 tiles. The strip's top-left pixel names the
// colour that is transparent in every tile.

#include <QImage>
#include <QPixmap>
#include <QString>

#include <vector>

namespace panes {

constexpr int kTreeImageSize = 16;

// Cuts `strip` into its tiles, masked with the colour of pixel (0, 0), and appends them to
// `images`. False, with nothing appended, when the strip is empty or smaller than one tile.
bool CreateMaskedImageList(std::vector<QPixmap>& images, const QImage& strip);

// The same for a strip read from an image file or a Qt resource path; false when it cannot
// be loaded.
bool CreateMaskedImageList(std::vector<QPixmap>& images, const QString& stripPath);

}  // namespace panes

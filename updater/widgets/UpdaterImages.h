#pragma once
// The updater's pictures, drawn in code: the program icon (a round arrow over a box) and
// the prompt's side picture. GUI thread only.

#include <QIcon>
#include <QPixmap>

namespace updater::widgets {

QIcon programIcon();
// Makes ":/updater/128.png" (the icon for rich text) available; a static library's
// resources are not registered by themselves.
void loadImageResources();
// The icon at one size, for labels and tooltips.
QPixmap programPixmap(int size);
// The prompt dialog's picture beside the list.
QPixmap promptPicture();

}  // namespace updater::widgets

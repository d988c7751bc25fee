#pragma once
// The program's own images, drawn here: its icon and the About box's background.

#include <QIcon>
#include <QPixmap>

namespace app {

// The program icon (frame, About box): a vault-like rounded square with a "Q".
QIcon programIcon();
// The About box's background picture of the given size.
QPixmap aboutBackground(const QSize& size);

}  // namespace app

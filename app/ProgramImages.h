#pragma once
// The program's own images: its icon (compiled in) and the About box's background (drawn).

#include <QIcon>
#include <QPixmap>

namespace app {

// Makes the compiled-in images (program icon, command images) available; called by the
// functions that use them, cheap after the first call.
void loadProgramImages();
// The program icon (frame, About box): a vault-like rounded square with a "Q".
QIcon programIcon();
// The About box's background picture of the given size.
QPixmap aboutBackground(const QSize& size);

}  // namespace app

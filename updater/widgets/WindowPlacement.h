#pragma once
// Where a window of the updater opens.

class QWidget;

namespace updater::widgets {

// Centres `window` over its parent's window when that is shown, else on the screen, and
// keeps it inside the screen's available area. Qt centres a dialog over its parent even
// when the parent is hidden (the update dialog usually is), which would put it near the
// screen's top-left corner.
void centreOverParentOrScreen(QWidget& window);

}  // namespace updater::widgets

#pragma once
// Gives a top-level window (a dialog, a progress window) a place of its own before it is
// shown: centred over the window that holds `over`, or on the screen when there is none or
// that window is hidden, and kept inside the screen. A position the program gives is kept by
// a window manager; without one, many place a new window at the screen's top-left corner.
// Call on the GUI thread, once the window has its content (its size is taken from that), or
// from its showEvent. Qt alone centres a dialog over its parent even while that parent is
// hidden (the updater's dialog usually is), which puts it near the screen's corner.

class QWidget;

namespace framework {

void centreWindow(QWidget& window, const QWidget* over);

}  // namespace framework

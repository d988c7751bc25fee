#pragma once
// Toolbar and menu images: pictures compiled into the program (the stock theme's, taken at
// build time, and a few of its own), found by the command's freedesktop icon name.

#include <QIcon>

namespace app {

// The command's image, or a null icon for a command without one.
QIcon commandIcon(int commandId);
// The picture of a pane caption's button ("pane-close", "pane-auto-hide").
QIcon paneCaptionIcon(const char* name);

}  // namespace app

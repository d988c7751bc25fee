#pragma once
// The "&Edit" menu of the menu bar as a context menu whose commands go to one target
// (an editor view) rather than along the active window's command chain.

#include <QPoint>

namespace framework {
class CommandTarget;
}

namespace articles {

// Shows Undo, Redo, Cut, Copy, Paste and Select All at `globalPosition`, with the states
// the target's update handlers give, and runs the chosen one on the target.
void showEditContextMenu(framework::CommandTarget& target, const QPoint& globalPosition);

}  // namespace articles

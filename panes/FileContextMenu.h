#pragma once
// A small menu for one file: open it with the desktop, or open the folder that holds it.

#include <QPoint>
#include <QString>

namespace panes {

// Shows the menu at the global position (through framework::PopupMenus) and runs the choice.
void showFileContextMenu(const QString& path, const QPoint& globalPosition);

}  // namespace panes

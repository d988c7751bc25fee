#pragma once
// A small menu for one file: open it with the desktop, open the folder that holds it, copy
// its path, or show what the file system says about it (its properties).

#include <QPoint>
#include <QString>

namespace panes {

// Shows the menu at the global position (through framework::PopupMenus) and runs the choice.
void showFileContextMenu(const QString& path, const QPoint& globalPosition);

// The properties text: name, folder, type, size, last change and access of the file, or
// that it does not exist.
QString filePropertiesText(const QString& path);

}  // namespace panes

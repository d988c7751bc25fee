#pragma once
// The icons of the book pane: its commands' tool bar buttons, and a book's file type.

#include <QIcon>
#include <QString>

class QStyle;

namespace books {

// The freedesktop icon of a command's tool bar button, with the style's icon standing in
// where the icon theme lacks it; a null icon for a command without one.
QIcon bookCommandIcon(int commandId, const QStyle& style);

// The icon theme's icon for the type of a file of that name (the file is not read and need
// not exist); its generic icon when the theme lacks the exact one; null when it has neither.
QIcon bookTypeIcon(const QString& path);

}  // namespace books

#pragma once
// The tool bar icons of the article pane's commands.

#include <QIcon>

class QStyle;

namespace articles {

// The image of a command's tool bar button, compiled in from the stock icon theme, with the
// style's icon standing in where the theme lacks it; a null icon for a command without one.
QIcon articleCommandIcon(int commandId, const QStyle& style);

}  // namespace articles

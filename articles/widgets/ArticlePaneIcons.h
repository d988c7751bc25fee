#pragma once
// The tool bar icons of the article pane's commands.

#include <QIcon>

class QStyle;

namespace articles {

// The freedesktop icon of a command's tool bar button, with the style's icon standing in
// where the icon theme lacks it; a null icon for a command without one.
QIcon articleCommandIcon(int commandId, const QStyle& style);

}  // namespace articles

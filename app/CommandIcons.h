#pragma once
// Toolbar and menu images: icons of the desktop's theme (freedesktop names), else
// Qt's standard icons, else a small glyph drawn here.

#include <QIcon>

namespace app {

QIcon commandIcon(int commandId);

}  // namespace app

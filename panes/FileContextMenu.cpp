#include "panes/FileContextMenu.h"

#include "framework/PopupMenus.h"
#include "platform/DesktopServices.h"

#include <QFileInfo>
#include <QMenu>

#include <system_error>

namespace panes {

namespace {
void openWithDesktop(const QString& target) {
  std::error_code ignored;  // as with the shell: a failure shows nothing
  platform::openWithDesktop(target.toStdString(), ignored);
}
}  // namespace

void showFileContextMenu(const QString& path, const QPoint& globalPosition) {
  QMenu menu;
  QAction* open = menu.addAction(QObject::tr("&Open"));
  QAction* folder = menu.addAction(QObject::tr("Open Containing &Folder"));
  QAction* chosen = framework::PopupMenus::exec(menu, globalPosition);
  if (chosen == open) openWithDesktop(path);
  if (chosen == folder) openWithDesktop(QFileInfo(path).absolutePath());
}

}  // namespace panes

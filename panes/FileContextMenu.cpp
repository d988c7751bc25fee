/*
 * Offers four actions on one path and runs the one picked. Opening the file and opening its folder
 * share one helper that drops errors, while the properties come from filePropertiesText, which
 * asks the file system again on each call and returns one text for the message box. Nothing is
 * kept between calls.
 */
#include "panes/FileContextMenu.h"

#include "framework/MessageService.h"
#include "framework/PopupMenus.h"
#include "platform/DesktopServices.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>

#include <system_error>

namespace panes {

namespace {

void openWithDesktop(const QString& target) {
  std::error_code ignored;  // as with the shell: a failure shows nothing
  platform::openWithDesktop(target.toStdString(), ignored);
}

// The rights are tested in a fixed order, so a file that can be read and written but not run gives
// "read, write".
QString accessText(const QFileInfo& info) {
  QStringList access;
  if (info.isReadable()) access << QObject::tr("read");
  if (info.isWritable()) access << QObject::tr("write");
  if (info.isExecutable()) access << QObject::tr("execute");
  return access.isEmpty() ? QObject::tr("none") : access.join(QStringLiteral(", "));
}

}  // namespace

QString filePropertiesText(const QString& path) {
  const QFileInfo info(path);
  // QFileInfo follows links, so a link whose target is gone ends here too, and the link line
  // further down appears only for links that resolve.
  if (!info.exists()) return QObject::tr("%1\n\nThe file does not exist.").arg(path);
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
  QStringList lines;
  lines << QObject::tr("Name: %1").arg(info.fileName()) << QObject::tr("Folder: %1").arg(info.absolutePath())
        << QObject::tr("Type: %1 (%2)").arg(type.comment(), type.name())
        << QObject::tr("Size: %1 bytes").arg(QLocale::system().toString(info.size()))
        << QObject::tr("Modified: %1").arg(QLocale::system().toString(info.lastModified(), QLocale::LongFormat))
        << QObject::tr("Access: %1").arg(accessText(info));
  if (info.isSymLink()) lines << QObject::tr("Link to: %1").arg(info.symLinkTarget());
  return lines.join(QLatin1Char('\n'));
}

void showFileContextMenu(const QString& path, const QPoint& globalPosition) {
  QMenu menu;
  QAction* open = menu.addAction(QObject::tr("&Open"));
  QAction* folder = menu.addAction(QObject::tr("Open Containing &Folder"));
  QAction* copy = menu.addAction(QObject::tr("Copy &Path"));
  QAction* properties = menu.addAction(QObject::tr("P&roperties"));
  // The menu owns its actions and lives until the function returns, so the pointers can still be
  // compared below; a result that is none of the four runs nothing.
  QAction* chosen = framework::PopupMenus::exec(menu, globalPosition);
  if (chosen == open) openWithDesktop(path);
  if (chosen == folder) openWithDesktop(QFileInfo(path).absolutePath());
  if (chosen == copy) QGuiApplication::clipboard()->setText(path);
  if (chosen == properties)
    framework::MessageService::show(filePropertiesText(path), QMessageBox::Ok, framework::MessageIcon::Information);
}

}  // namespace panes

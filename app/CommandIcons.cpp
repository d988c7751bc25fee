#include "app/CommandIcons.h"

#include "resources/Menus.h"
#include "resources/ResourceIds.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <map>

namespace app {

namespace {

// Glyphs for the formatting commands when no theme icon exists.
QIcon glyphIcon(const QString& glyph, const QFont& font) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setFont(font);
  painter.setPen(QApplication::palette().color(QPalette::WindowText));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

QIcon fallbackIcon(int commandId) {
  static const std::map<int, QStyle::StandardPixmap> standard = {
      {res::ID_FILE_SAVE, QStyle::SP_DialogSaveButton},
      {res::ID_OPEN_RFC, QStyle::SP_DialogOpenButton},
      {res::ID_FILE_OPEN, QStyle::SP_DialogOpenButton},
      {res::ID_EDIT_UNDO, QStyle::SP_ArrowBack},
      {res::ID_EDIT_REDO, QStyle::SP_ArrowForward},
      {res::ID_HELP_CONTENT, QStyle::SP_DialogHelpButton},
      {res::ID_FILE_PRINT, QStyle::SP_FileDialogDetailedView},
      {res::ID_FILE_CLOSE, QStyle::SP_DialogCloseButton},
  };
  if (const auto found = standard.find(commandId); found != standard.end()) {
    return QApplication::style()->standardIcon(found->second);
  }
  QFont font = QApplication::font();
  font.setPixelSize(12);
  switch (commandId) {
    case res::ID_FORMAT_BOLD:
      font.setBold(true);
      return glyphIcon(QStringLiteral("B"), font);
    case res::ID_FORMAT_ITALIC:
      font.setItalic(true);
      return glyphIcon(QStringLiteral("I"), font);
    case res::ID_FORMAT_UNDERLINE:
      font.setUnderline(true);
      return glyphIcon(QStringLiteral("U"), font);
    case res::ID_FORMAT_FONT:
      return glyphIcon(QStringLiteral("F"), font);
    case res::ID_FORMAT_COLOR:
      return glyphIcon(QStringLiteral("A"), font);
    case res::ID_EDIT_CUT:
      return glyphIcon(QStringLiteral("\u2702"), font);
    case res::ID_EDIT_COPY:
      return glyphIcon(QStringLiteral("\u2398"), font);
    case res::ID_EDIT_PASTE:
      return glyphIcon(QStringLiteral("\u2399"), font);
    case res::ID_ALIGN_LEFT:
      return glyphIcon(QStringLiteral("\u2190"), font);
    case res::ID_ALIGN_CENTER:
      return glyphIcon(QStringLiteral("\u2194"), font);
    case res::ID_ALIGN_RIGHT:
      return glyphIcon(QStringLiteral("\u2192"), font);
    case res::ID_INSERT_IMAGE:
      return glyphIcon(QStringLiteral("\u25A3"), font);
    default:
      return {};
  }
}

}  // namespace

QIcon commandIcon(int commandId) {
  const std::string name = res::iconName(commandId);
  if (!name.empty()) {
    QIcon themed = QIcon::fromTheme(QString::fromStdString(name));
    if (!themed.isNull()) return themed;
  }
  return fallbackIcon(commandId);
}

}  // namespace app

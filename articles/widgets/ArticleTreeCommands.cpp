/*
 * Holds the article commands as fixed tables: a menu popup, a tool bar order, keyboard shortcuts
 * and button icons. The tables are joined only by command id, so a new command needs an entry in
 * each one where it should appear. Each table is built on the first call to its function and
 * returned by reference from then on.
 */
#include "articles/widgets/ArticleTreeCommands.h"

#include "resources/ResourceIds.h"

#include <map>

namespace articles {

namespace {

// A tab in the text sets off the shortcut shown beside the item. It is only a label here: the key
// that goes with it is listed in articleAccelerators(), so the two must be changed together, as
// with "Rename\tF2" and the "F2" entry.
res::MenuItem command(const char* text, int id) { return {res::MenuItem::Kind::Command, text, id, {}}; }
res::MenuItem separator() { return {res::MenuItem::Kind::Separator, {}, 0, {}}; }

}  // namespace

const res::MenuItem& articleMenuPopup() {
  // The popup itself carries id 0, as separators do, because only its command items stand for a
  // command. Its items are the fourth member, which command() and separator() leave empty.
  static const res::MenuItem popup{
      res::MenuItem::Kind::Popup,
      "Article",
      0,
      {command("New Article Database...", res::ID_NEW_ARTICLE_DATABASE),
       command("Open Article Database...", res::ID_OPEN_ARTICLE_DATABASE),
       command("Save Article Database", res::ID_SAVE_ARTICLE_DATABASE), separator(),
       command("New Stage\tCtrl+Alt+N", res::ID_ARTICLE_NEW_STAGE),
       command("Delete Stage\tAlt+Del", res::ID_ARTICLE_DELETE_STAGE), separator(),
       command("New Article\tCtrl+N", res::ID_ARTICLE_NEW_ARTICLE),
       command("Delete Article\tDel", res::ID_ARTICLE_DELETE_ARTICLE), separator(),
       command("Rename\tF2", res::ID_ARTICLE_RENAME), command("Delete Selected", res::ID_ARTICLE_DELETE_SELECTED),
       command("&Find...\tCtrl+F", res::ID_ARTICLE_FIND), separator(),
       command("Database Property...\tAlt+Enter", res::ID_ARTICLE_DATABASE_PROPERTY)}};
  return popup;
}

const std::vector<int>& articleToolbarButtons() {
  // Same commands, order and grouping as the popup, so an item added to one usually belongs in the
  // other. Since 0 marks a separator, no command may have that id.
  static const std::vector<int> buttons = {res::ID_NEW_ARTICLE_DATABASE,
                                           res::ID_OPEN_ARTICLE_DATABASE,
                                           res::ID_SAVE_ARTICLE_DATABASE,
                                           0,
                                           res::ID_ARTICLE_NEW_STAGE,
                                           res::ID_ARTICLE_DELETE_STAGE,
                                           0,
                                           res::ID_ARTICLE_NEW_ARTICLE,
                                           res::ID_ARTICLE_DELETE_ARTICLE,
                                           0,
                                           res::ID_ARTICLE_RENAME,
                                           res::ID_ARTICLE_DELETE_SELECTED,
                                           res::ID_ARTICLE_FIND,
                                           0,
                                           res::ID_ARTICLE_DATABASE_PROPERTY};
  return buttons;
}

const std::vector<res::Accelerator>& articleAccelerators() {
  // Several keys may lead to one command, so the ids here are not unique, while each key text
  // appears once.
  static const std::vector<res::Accelerator> table = {{"Alt+Return", res::ID_ARTICLE_DATABASE_PROPERTY},
                                                      {"Alt+Enter", res::ID_ARTICLE_DATABASE_PROPERTY},
                                                      {"Del", res::ID_ARTICLE_DELETE_ARTICLE},
                                                      {"Ctrl+N", res::ID_ARTICLE_NEW_ARTICLE},
                                                      {"F2", res::ID_ARTICLE_RENAME},
                                                      {"Alt+Del", res::ID_ARTICLE_DELETE_STAGE},
                                                      {"Ctrl+Alt+N", res::ID_ARTICLE_NEW_STAGE},
                                                      {"Ctrl+F", res::ID_ARTICLE_FIND}};
  return table;
}

namespace {

struct ButtonIcon {
  const char* themeName;
  QStyle::StandardPixmap fallback;
};

const std::map<int, ButtonIcon>& buttonIcons() {
  // Keyed by command id, which must be unique: of two rows with the same id the map would keep
  // only one.
  static const std::map<int, ButtonIcon> icons = {
      {res::ID_NEW_ARTICLE_DATABASE, {"document-new", QStyle::SP_FileIcon}},
      {res::ID_OPEN_ARTICLE_DATABASE, {"document-open", QStyle::SP_DialogOpenButton}},
      {res::ID_SAVE_ARTICLE_DATABASE, {"document-save", QStyle::SP_DialogSaveButton}},
      {res::ID_ARTICLE_NEW_STAGE, {"folder-new", QStyle::SP_FileDialogNewFolder}},
      {res::ID_ARTICLE_DELETE_STAGE, {"edit-delete", QStyle::SP_TrashIcon}},
      {res::ID_ARTICLE_NEW_ARTICLE, {"document-new", QStyle::SP_FileDialogDetailedView}},
      {res::ID_ARTICLE_DELETE_ARTICLE, {"list-remove", QStyle::SP_DialogDiscardButton}},
      {res::ID_ARTICLE_RENAME, {"edit-rename", QStyle::SP_FileDialogListView}},
      {res::ID_ARTICLE_DELETE_SELECTED, {"edit-clear", QStyle::SP_DialogResetButton}},
      {res::ID_ARTICLE_FIND, {"edit-find", QStyle::SP_FileDialogContentsView}},
      {res::ID_ARTICLE_DATABASE_PROPERTY, {"document-properties", QStyle::SP_FileDialogInfoView}}};
  return icons;
}

}  // namespace

QString articleCommandIconName(int commandId) {
  const auto found = buttonIcons().find(commandId);
  // A command without a row gives a null string, so a caller can tell it by isEmpty() before
  // looking up an icon.
  return found == buttonIcons().end() ? QString() : QString::fromLatin1(found->second.themeName);
}

QStyle::StandardPixmap articleCommandFallbackIcon(int commandId) {
  const auto found = buttonIcons().find(commandId);
  // SP_CustomBase is where Qt's range for custom style pixmaps begins and names no standard icon,
  // so here it means that the command has no row. Callers should check for it before asking a
  // style for the pixmap.
  return found == buttonIcons().end() ? QStyle::SP_CustomBase : found->second.fallback;
}

}  // namespace articles

/*
 * Picks icons from the current icon theme: a command id is looked up in a fixed table of theme
 * names and style fallbacks, a book path goes through Qt's MIME database by its extension.
 */
#include "books/widgets/BookPaneIcons.h"

#include "resources/ResourceIds.h"

#include <QMimeDatabase>
#include <QStyle>

#include <map>

namespace books {

namespace {

struct ButtonIcon {
  const char* themeName;
  QStyle::StandardPixmap fallback;
};

const std::map<int, ButtonIcon>& buttonIcons() {
  // Built on the first call and shared afterwards, so the find and end calls in bookCommandIcon
  // refer to the same map.
  static const std::map<int, ButtonIcon> icons = {
      {res::ID_NEW_BOOK_DATABASE, {"document-new", QStyle::SP_FileIcon}},
      {res::ID_OPEN_BOOK_DATABASE, {"document-open", QStyle::SP_DialogOpenButton}},
      {res::ID_SAVE_BOOK_DATABASE, {"document-save", QStyle::SP_DialogSaveButton}},
      {res::ID_BOOK_NEW_STAGE, {"folder-new", QStyle::SP_FileDialogNewFolder}},
      {res::ID_BOOK_DELETE_STAGE, {"edit-delete", QStyle::SP_TrashIcon}},
      {res::ID_BOOK_NEW_BOOK, {"list-add", QStyle::SP_FileDialogDetailedView}},
      {res::ID_BOOK_IMPORT, {"document-import", QStyle::SP_DirOpenIcon}},
      {res::ID_BOOK_DELETE_BOOK, {"list-remove", QStyle::SP_DialogDiscardButton}},
      {res::ID_BOOK_RENAME, {"edit-rename", QStyle::SP_FileDialogListView}},
      {res::ID_BOOK_DELETE_SELECTED, {"edit-clear", QStyle::SP_DialogResetButton}},
      {res::ID_BOOK_FIND, {"edit-find", QStyle::SP_FileDialogContentsView}},
      {res::ID_BOOK_DATABASE_PROPERTY, {"document-properties", QStyle::SP_FileDialogInfoView}}};
  return icons;
}

}  // namespace

QIcon bookCommandIcon(int commandId, const QStyle& style) {
  const auto found = buttonIcons().find(commandId);
  if (found == buttonIcons().end()) return {};
  return QIcon::fromTheme(QString::fromLatin1(found->second.themeName), style.standardIcon(found->second.fallback));
}

QIcon bookTypeIcon(const QString& path) {
  static const QMimeDatabase types;
  // An unknown extension gives Qt's default type, application/octet-stream, so there are still
  // icon names to ask for.
  const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  // The generic icon is looked up first, as the fallback argument. If both are missing, the null
  // result makes CBookTreeView::GetIconIndex return kBookImage.
  return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
}

}  // namespace books

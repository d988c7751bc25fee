/*
 * Finds the icon for a command id in a fixed table, then tries a picture compiled into the program
 * and falls back to the widget style's own icon. The picture's resources are registered before the
 * first picture is asked for, and that registration runs once. An id absent from the table ends
 * the search early with a null icon.
 */
#include "articles/widgets/ArticlePaneIcons.h"

#include "framework/ResourceIconEngine.h"
#include "resources/ResourceIds.h"

#include <QStyle>

// Outside any namespace, as the resource compiler's functions are.
static void initArticlePaneImageResources() { Q_INIT_RESOURCE(ArticlePaneImages); }

#include <map>

namespace articles {

namespace {

struct ButtonIcon {
  const char* imageName;  // a freedesktop icon name
  QStyle::StandardPixmap fallback;
};

const std::map<int, ButtonIcon>& buttonIcons() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Two commands may share an image name and still differ in fallback, as the two
  // "document-new" rows do.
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

QIcon articleCommandIcon(int commandId, const QStyle& style) {
  const auto found = buttonIcons().find(commandId);
  if (found == buttonIcons().end()) return {};
  // A static library's resources are registered only when asked for by name.
  static const bool loaded = (initArticlePaneImageResources(), true);
  (void)loaded;
  const QIcon compiled =
      framework::compiledPictureIcon(QStringLiteral(":/articlepane"), QLatin1String(found->second.imageName), {24, 48});
  // For ID_ARTICLE_RENAME, "edit-rename" is tried first; only if that icon is null does the style
  // supply SP_FileDialogListView.
  return compiled.isNull() ? style.standardIcon(found->second.fallback) : compiled;
}

}  // namespace articles

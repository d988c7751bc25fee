#pragma once
// The article pane's command resources: the "Article" popup of the pane menu, the pane's
// tool bar and its accelerator table, each keyed by the command ids of resources/.

#include "resources/Menus.h"

#include <QString>
#include <QStyle>

#include <vector>

namespace articles {

// Resource ids of the pane's own resources.
inline constexpr int IDR_ARTICLE_TOOLBAR = 314;
inline constexpr int IDR_ARTICLE_ACCELERATORS = 321;
inline constexpr int IDB_ARTICLE_TREE_IMAGES = 317;
inline constexpr int IDC_ARTICLE_TREE = 255;

// Shown when the database did not add a new stage or article.
inline constexpr const char* kAddStageFailedText = "The new stage could not be added to the database.";
inline constexpr const char* kAddArticleFailedText = "The new article could not be added to the database.";

// The "Article" popup (the second popup of menu 313): every command of the pane.
const res::MenuItem& articleMenuPopup();

// Tool bar 314: command ids in button order, 0 for a separator.
const std::vector<int>& articleToolbarButtons();

// Accelerator table 321. Alt+Enter is listed with both Return and keypad Enter, which
// one Windows key code covers.
const std::vector<res::Accelerator>& articleAccelerators();

// The freedesktop icon name of a command's tool bar button, and the style's icon that
// stands in where the icon theme lacks it.
QString articleCommandIconName(int commandId);
QStyle::StandardPixmap articleCommandFallbackIcon(int commandId);

}  // namespace articles

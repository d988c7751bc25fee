#pragma once
// QActions that carry a command id, and menus built from the menu resources.

#include "resources/Menus.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace framework {

// The command id an action carries; 0 when it carries none.
int commandIdOf(const QAction* action);
void setCommandId(QAction* action, int commandId);

// A new action for `commandId`: its text, status tip and tooltip from the string table
// (text: the tooltip field of the command's prompt).
QAction* makeCommandAction(int commandId, QObject* parent);

// Supplies the action of a command id when a menu is built.
using ActionProvider = std::function<QAction*(int commandId)>;

// Adds the items of a popup resource to `menu`: commands as the provider's actions
// (their texts set from the resource), separators, and sub-menus.
void fillMenu(QMenu& menu, const std::vector<res::MenuItem>& items, const ActionProvider& actions);

// The resource text without its mnemonic "&" and without the shortcut after a tab.
QString plainMenuText(const QString& text);

}  // namespace framework

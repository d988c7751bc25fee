/*
 * Shows the Edit items of a menu resource as a popup, with states taken from the given target, and
 * sends the chosen command back to that target.
 */
#include "articles/editors/EditContextMenu.h"

#include "framework/CommandActions.h"
#include "framework/CommandTarget.h"
#include "framework/PopupMenus.h"
#include "resources/Menus.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QMenu>

namespace articles {
namespace {

const std::vector<res::MenuItem>* editMenuItems() {
  for (const res::MenuItem& popup : res::menu(res::IDR_QUIREVAULT_TYPE)) {
    // The match includes the ampersand, so renaming the popup in the resource would give null and
    // no context menu.
    if (popup.kind == res::MenuItem::Kind::Popup && popup.text == "&Edit") return &popup.items;
  }
  return nullptr;
}

}  // namespace

void showEditContextMenu(framework::CommandTarget& target, const QPoint& globalPosition) {
  const std::vector<res::MenuItem>* items = editMenuItems();
  if (items == nullptr) return;
  QMenu menu;
  framework::fillMenu(menu, *items, [&menu, &target](int commandId) {
    QAction* action = framework::makeCommandAction(commandId, &menu);
    framework::CommandUpdate state(commandId);
    // When no update handler answers, the item is enabled exactly if the target has a handler for
    // the command.
    if (!target.handleUpdate(state)) state.setEnabled(target.hasCommandHandler(commandId));
    action->setEnabled(state.enabled());
    return action;
  });
  QAction* chosen = framework::PopupMenus::exec(menu, globalPosition);
  // Dismissing the menu gives null, and then no command is sent.
  if (chosen != nullptr && chosen->isEnabled()) target.handleCommand(framework::commandIdOf(chosen));
}

}  // namespace articles

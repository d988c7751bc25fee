/*
 * Answers a popup from the newest ScriptedPopups if one exists, with null when there is no
 * display, and otherwise by running the real menu.
 */
#include "framework/PopupMenus.h"

#include "framework/CommandActions.h"
#include "framework/Headless.h"

#include <QMenu>

namespace framework {

namespace {
ScriptedPopups* activeScript = nullptr;
}  // namespace

QAction* PopupMenus::exec(QMenu& menu, const QPoint& globalPosition) {
  if (activeScript != nullptr) return activeScript->take(menu);
  if (runsWithoutDisplay()) return nullptr;
  return menu.exec(globalPosition);
}

ScriptedPopups::ScriptedPopups() : m_previous(activeScript) { activeScript = this; }

ScriptedPopups::~ScriptedPopups() { activeScript = m_previous; }

QAction* ScriptedPopups::take(QMenu& menu) {
  std::vector<OfferedItem> items;
  // Only the menu's own entries are recorded; a submenu counts as one item.
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    items.push_back({action->text(), commandIdOf(action), action->isEnabled(), action->isChecked()});
  }
  m_offered.push_back(items);
  if (m_choices.empty()) return nullptr;
  const int wanted = m_choices.front();
  // The choice is used up even when no enabled item matches it.
  m_choices.pop_front();
  for (QAction* action : menu.actions()) {
    // 0 must not match, as items without a command carry it too.
    if (wanted != 0 && commandIdOf(action) == wanted && action->isEnabled()) return action;
  }
  return nullptr;
}

}  // namespace framework

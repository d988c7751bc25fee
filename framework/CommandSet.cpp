/*
 * Keeps one QAction per command id and lets menus, tool bars and shortcuts share it, so a state
 * set once shows everywhere. New actions start from a popup's text or from the string table, and
 * both kinds pass through adopt, which ties them to the owner and the trigger. Whoever asks for an
 * id first decides its first texts, so addPopup belongs before fillToolBar and applyAccelerators,
 * which make missing actions themselves.
 */
#include "framework/CommandSet.h"

#include "framework/CommandActions.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

namespace framework {

void applyCommandState(QAction* action, const CommandUpdate& state) {
  action->setEnabled(state.enabled());
  if (state.checked().has_value()) {
    action->setCheckable(true);
    // A command that cannot be used shows no check mark either.
    action->setChecked(state.enabled() && *state.checked());
  } else if (action->isCheckable()) {
    // Nobody speaks about the mark now: a mark left from an earlier state goes.
    action->setChecked(false);
    action->setCheckable(false);
  }
  // Without a text in the state the action keeps its present one, even if an earlier pass set it.
  if (state.text().has_value()) action->setText(*state.text());
}

CommandSet::CommandSet(QWidget& owner, Trigger trigger, StateOf stateOf, Qt::ShortcutContext context)
    : m_owner(owner), m_trigger(std::move(trigger)), m_stateOf(std::move(stateOf)), m_context(context) {}

QAction* CommandSet::adopt(QAction* action, int commandId) {
  setCommandId(action, commandId);
  action->setShortcutContext(m_context);
  m_owner.addAction(action);
  // The lambda holds this set's address while the connection lasts as long as the owner and the
  // action, so the set must stay alive while its actions can still be triggered.
  QObject::connect(action, &QAction::triggered, &m_owner, [this, commandId] { m_trigger(commandId); });
  m_actions.emplace(commandId, action);
  return action;
}

QAction* CommandSet::action(int commandId) {
  if (QAction* made = find(commandId)) return made;
  return adopt(makeCommandAction(commandId, &m_owner), commandId);
}

QAction* CommandSet::find(int commandId) const {
  const auto found = m_actions.find(commandId);
  return found == m_actions.end() ? nullptr : found->second;
}

void CommandSet::addPopup(const res::MenuItem& popup) {
  for (const res::MenuItem& item : popup.items) {
    if (item.kind == res::MenuItem::Kind::Popup) addPopup(item);
    // An id that already has an action keeps it, so of two items with the same id the first one's
    // text stands.
    if (item.kind != res::MenuItem::Kind::Command || find(item.commandId) != nullptr) continue;
    auto* made = new QAction(QString::fromStdString(item.text), &m_owner);
    made->setToolTip(plainMenuText(made->text()));
    adopt(made, item.commandId);
  }
}

void CommandSet::fillMenu(QMenu& menu, const std::vector<res::MenuItem>& items) {
  framework::fillMenu(menu, items, [this](int commandId) { return action(commandId); });
}

void CommandSet::fillToolBar(QToolBar& bar, const std::vector<int>& buttons) {
  for (int commandId : buttons) {
    if (commandId == 0) {
      bar.addSeparator();
    } else {
      bar.addAction(action(commandId));
    }
  }
}

void CommandSet::applyAccelerators(const std::vector<res::Accelerator>& table) {
  // Keys are gathered per command first because setShortcuts replaces the whole list: set one by
  // one, only the last key would remain.
  std::map<int, QList<QKeySequence>> keys;
  for (const res::Accelerator& accelerator : table)
    keys[accelerator.commandId].append(QKeySequence(QString::fromStdString(accelerator.keys)));
  for (const auto& [commandId, sequences] : keys) action(commandId)->setShortcuts(sequences);
}

void CommandSet::updateStates() {
  for (const auto& [commandId, made] : m_actions) applyCommandState(made, m_stateOf(commandId));
}

}  // namespace framework

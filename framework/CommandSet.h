#pragma once
// The actions of one window's commands, one QAction per command id, built from the
// resource tables: a popup (its commands, titled as the popup titles them), a tool bar
// (buttons in order, 0 a separator) and an accelerator table (each command's keys in
// table order). The update pass asks the owner for each command's state and shows it:
// a disabled command shows no check mark.
//
//   CommandSet commands(*this, [this](int id) { route(id); }, [this](int id) { return stateOf(id); });
//   commands.addPopup(res::panePopup("Article"));
//   commands.fillToolBar(*bar, res::toolbar(res::IDR_ARTICLE_TOOLBAR).buttons);
//   commands.applyAccelerators(res::accelerators(res::IDR_ARTICLE_ACCELERATORS));

#include "framework/CommandTarget.h"
#include "resources/Menus.h"

#include <Qt>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace framework {

// Shows a command's state on its action.
void applyCommandState(QAction* action, const CommandUpdate& state);

class CommandSet {
 public:
  using Trigger = std::function<void(int commandId)>;
  using StateOf = std::function<CommandUpdate(int commandId)>;

  // The actions live on `owner`, so their keys work wherever the focus is inside it
  // (`context` narrows that); triggering one calls `trigger` with its id.
  CommandSet(QWidget& owner, Trigger trigger, StateOf stateOf, Qt::ShortcutContext context = Qt::WindowShortcut);
  CommandSet(const CommandSet&) = delete;
  CommandSet& operator=(const CommandSet&) = delete;

  // The action of a command id, made on first use with the string table's texts.
  QAction* action(int commandId);
  // The action of a command id, or null when none was made.
  QAction* find(int commandId) const;
  const std::map<int, QAction*>& actions() const { return m_actions; }

  // Makes the action of every command of the popup, titled with the popup's text (tool
  // tip: that text without mnemonic and key).
  void addPopup(const res::MenuItem& popup);
  // Adds the popup items to `menu` with these actions.
  void fillMenu(QMenu& menu, const std::vector<res::MenuItem>& items);
  // Adds the buttons to `bar` in order; 0 adds a separator.
  void fillToolBar(QToolBar& bar, const std::vector<int>& buttons);
  // Binds the table's keys: every key of a command, in table order.
  void applyAccelerators(const std::vector<res::Accelerator>& table);

  // The update pass over every action.
  void updateStates();

 private:
  QAction* adopt(QAction* action, int commandId);

  QWidget& m_owner;
  Trigger m_trigger;
  StateOf m_stateOf;
  Qt::ShortcutContext m_context;
  std::map<int, QAction*> m_actions;
};

}  // namespace framework

#pragma once
// A tree pane's accelerator table, offered before the main window's shortcuts: while the
// watched widget (the pane's tree) has the focus, a key the table binds runs the pane's
// command, and a main-window shortcut on the same key (Ctrl+N) stays quiet. An open label
// editor keeps the keys it uses for itself (Del deletes text there, not a node); the others
// still run the pane's commands.
//
// Keys compare without the keypad flag, so "Alt+Enter" and "Alt+Return" cover both Enter
// keys as one Windows key code did.

#include "resources/Menus.h"

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QKeyEvent;

namespace panes {

class PaneAccelerators : public QObject {
 public:
  struct Hooks {
    std::function<QAction*(int commandId)> action;  // the pane's action of a command id
    std::function<void()> updateStates;             // refreshes the actions' enabled state
  };

  // Watches `watched` (and is owned by it).
  PaneAccelerators(QObject* watched, std::vector<res::Accelerator> table, Hooks hooks);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* actionFor(const QKeyEvent* event) const;

  std::vector<res::Accelerator> m_table;
  Hooks m_hooks;
};

}  // namespace panes

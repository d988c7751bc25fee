#pragma once
// Context menus that return the chosen command, run through one place so tests can
// choose for the user (ScriptedPopups) and a run without a display never waits on one.

#include <QPoint>
#include <QString>

#include <deque>
#include <vector>

class QAction;
class QMenu;

namespace framework {

// One item of a menu as it was offered.
struct OfferedItem {
  QString text;
  int commandId = 0;  // 0 for items that carry none
  bool enabled = true;
  bool checked = false;
};

class PopupMenus {
 public:
  // Shows `menu` at the global position and returns the chosen action (null: nothing chosen).
  static QAction* exec(QMenu& menu, const QPoint& globalPosition);
};

// While one exists, popups are not shown: each is recorded and answered from the queue
// (a command id to choose, or 0 for nothing; nothing when the queue is empty). For tests.
class ScriptedPopups {
 public:
  ScriptedPopups();
  ~ScriptedPopups();
  ScriptedPopups(const ScriptedPopups&) = delete;
  ScriptedPopups& operator=(const ScriptedPopups&) = delete;

  void choose(int commandId) { m_choices.push_back(commandId); }
  // Each popup offered so far, as its list of items.
  const std::vector<std::vector<OfferedItem>>& offered() const { return m_offered; }

  // Records a menu and gives the scripted choice (used by PopupMenus).
  QAction* take(QMenu& menu);

 private:
  std::deque<int> m_choices;
  std::vector<std::vector<OfferedItem>> m_offered;
  ScriptedPopups* m_previous;
};

}  // namespace framework

#pragma once
// The main window of a multiple-document program: a tabbed MDI area of child frames,
// one QAction per command id (shared by menus, toolbars and shortcuts), the command
// router, the update pass, the title "<product> - <active document>", and private
// messages. The program's main frame derives from it.
//
//   QAction* a = commandAction(res::ID_FILE_SAVE);   // triggering routes the command
//   onCommand(res::ID_HELP_CONTENT, [this] { showHelp(); });
//   privateMessages().on(res::WM_..., ...);           // a posted private message

#include "framework/CommandRouter.h"
#include "framework/CommandSet.h"
#include "framework/CommandTarget.h"
#include "framework/PrivateMessage.h"
#include "resources/Menus.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <vector>

class QAction;
class QMdiArea;
class QMenu;
class QTabBar;
class QToolBar;

namespace framework {

class ChildFrame;
class Document;
class View;

class MdiFrame : public QMainWindow, public CommandTarget {
  Q_OBJECT

 public:
  explicit MdiFrame(QWidget* parent = nullptr);
  ~MdiFrame() override;

  // The program's main frame: the first one made and still alive.
  static MdiFrame* mainFrame();

  QMdiArea* mdiArea() const { return m_mdiArea; }
  // The MDI area's tab bar.
  QTabBar* tabBar() const;
  ChildFrame* activeChildFrame() const;
  View* activeView() const;
  Document* activeDocument() const;
  std::vector<ChildFrame*> childFrames() const;

  // Adds a child frame as a new tab (placed first); showChildFrame shows and activates it.
  // Tab titles are elided; each tab's tooltip holds its full title.
  void addChildFrame(ChildFrame* frame);
  void showChildFrame(ChildFrame* frame);

  // The one action of a command id, made on first use; it lives on this window, so its
  // shortcuts work wherever the focus is inside it.
  QAction* commandAction(int commandId) { return m_commands.action(commandId); }
  const std::map<int, QAction*>& commandActions() const { return m_commands.actions(); }
  // The frame's command actions and the resource tables they are built from.
  CommandSet& commands() { return m_commands; }

  // Routes a command along the active chain; false when no target handles it.
  bool routeCommand(int commandId);
  const CommandRouter& router() const { return m_router; }
  // Sets every command action's enabled and checked state.
  void updateCommandStates();

  // A menu bar built from a menu resource; its menus run the update pass before they show.
  void buildMenuBar(const std::vector<res::MenuItem>& popups);
  // A toolbar built from a toolbar resource, added at the top.
  QToolBar* buildToolBar(const res::Toolbar& resource);

  // The title without a document ("<product>"); the active document's title is added.
  void setBaseTitle(const QString& title);

  PrivateMessageMap& privateMessages() { return m_privateMessages; }

 signals:
  void activeViewChanged(framework::View* view);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::vector<CommandTarget*> commandChain() const;
  void onSubWindowActivated();
  void updateTitle();
  void updateTabToolTips();
  void watchDocument(Document* document);

  QMdiArea* m_mdiArea;
  CommandRouter m_router;
  CommandSet m_commands;
  PrivateMessageMap m_privateMessages;
  QString m_baseTitle;
  // Child frames to show once this window shows.
  std::vector<QPointer<ChildFrame>> m_showWhenShown;
};

}  // namespace framework

#pragma once
// What the tree panes of a database ("Articles", "Books") share: a tool bar over a tree,
// the pane's actions, tool bar and keys built from its tables in resources/, the update
// pass, the context menu, the one place its commands run (an open label editor is ended
// there first), and the database flow (New, which says why when it made no
// database; Open, which says so when the file is open already and asks before closing
// another; Property; forgetting a database that did not open and remembering the one that
// did in the user's settings; a file whose tree cannot be read is named in a message and
// shows nothing). A pane of one kind derives from it, registers its command handlers and
// adds what its records need; what its commands do with the database goes through the
// widget-free DatabaseCommandFlow.
//
// The database itself is an OpenDatabase the application owns and hands in; the pane
// decides when it is made, opened and closed, and closes it when the pane goes.

#include "framework/CommandSet.h"
#include "framework/CommandTarget.h"
#include "panes/DatabaseCommandFlow.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CDatabaseLayer;
class COfficeTreeCtrl;
class CSearchResultView;
class QAction;
class QStyle;
class QToolBar;
class QTreeView;
class QTreeWidgetItem;

namespace panes {

class DatabaseWaitSign;
class OpenDatabase;

class DatabaseTreePane : public QWidget, public framework::CommandTarget {
  Q_OBJECT
 public:
  // What both panes name a new stage, and say when the database did not add it.
  static constexpr const char* kNewStageName = "NewStage";
  static constexpr const char* kAddStageFailedText = "The new stage could not be added to the database.";
  // What both panes say of a stage another program deleted; %1 is its name.
  static constexpr const char* kStageGoneText = DatabaseCommandFlow::kStageGoneText;

  // The item roles beside the text: the node id and the tree image.
  static constexpr int kNodeIdRole = Qt::UserRole;
  static constexpr int kImageRole = Qt::UserRole + 1;

  // Questions the pane asks through modal dialogs. Each answers nothing when cancelled.
  // Tests replace them, since a modal dialog blocks.
  struct Dialogs {
    std::function<std::optional<std::string>(QWidget* parent)> chooseNewDatabase;
    std::function<std::optional<std::string>(QWidget* parent)> chooseDatabaseToOpen;
    std::function<std::optional<QString>(QWidget* parent)> askFindText;
  };

  // One kind of pane: its resources and its kind of database file.
  struct Setup {
    std::string popupTitle;  // the pane's popup of res::IDR_PANE_MENU: actions and context menu
    int toolBarId;           // its tool bar
    int acceleratorTableId;  // its keys, which win over the main window's while the tree has the focus
    int treeControlId;       // names the tree control "tree<id>"
    int fileFilterStringId;  // the file dialogs' filter
    QString fileSuffix;      // added to a new file name without one
    const char* configKey;   // where the open database's path is remembered
    std::function<QIcon(int commandId, const QStyle& style)> commandIcon;
    QImage treeImages;    // the strip of tree images, each as wide as it is high
    int renameCommandId;  // run on the label being edited, it leaves that editor open
  };

  // A pane whose tree keeps one widget item per node (a COfficeTreeCtrl).
  DatabaseTreePane(OpenDatabase& database, Setup setup, QWidget* parent);
  ~DatabaseTreePane() override;

  void SetDialogs(Dialogs dialogs);
  // The database the other tree pane holds (not owned; may be null), which New never
  // creates over.
  void SetOtherDatabase(const OpenDatabase* other) { m_otherDatabase = other; }
  // Where Find shows its results; may answer null (then nothing is listed).
  void SetSearchResultProvider(std::function<CSearchResultView*()> provider);

  CDatabaseLayer* GetDatabase() const;
  bool IsDatabaseOpen() const;
  // The path of the database open now; empty when none is.
  const std::string& OpenDatabasePath() const;

  // Sets the enabled state of the pane's actions from the update handlers.
  void UpdateCommandStates();

  // The item tree control; null in a pane that shows its tree through a model.
  COfficeTreeCtrl* Tree() const;
  // The tree control of either kind.
  QTreeView* TreeView() const { return m_wndTree; }
  QToolBar* ToolBar() const { return m_wndToolBar; }
  QAction* Action(int commandId) const { return m_commands.find(commandId); }
  // Shown while the database waits for a lock another program holds.
  const DatabaseWaitSign& WaitSign() const { return *m_waitSign; }
  // How long a deletion runs before its progress window comes up: a second unless set.
  void SetDeletionProgressDelay(std::chrono::milliseconds delay) { m_deletionProgressDelay = delay; }

 protected:
  // A pane that shows its tree through a model: the tree view comes with its model set.
  DatabaseTreePane(OpenDatabase& database, Setup setup, QTreeView* tree, QWidget* parent);

  // What a kind of pane adds to the database flow.
  // Closes the documents that store through the database, before it is replaced. False
  // when the user kept a window whose changes could not be stored: the database stays.
  virtual bool CloseDocuments() = 0;
  // Creates the tables of a new database of this kind.
  virtual bool CreateTables(CDatabaseLayer& database) = 0;
  // Reads the whole tree from the database again and rebuilds the items.
  virtual void RebuildTree() = 0;
  // Drops the records, items and document links of the tree.
  virtual void ClearTreeState() = 0;
  // Reads the tree of the database just opened; false when it could not be read whole (a
  // damaged file, a file of another kind). The default rebuilds the tree and counts that
  // as read: a pane whose load can fail answers for itself.
  virtual bool LoadTree();
  // Whether New may create a database at the path: never over the file the other pane has
  // open (Linux lets Create unlink it, and that pane would go on writing into a deleted
  // file). A refusal counts as a failed create.
  bool MayCreateAt(const std::string& path) const;

  // The database flow, run by the pane's commands.
  void NewDatabase();
  void OpenDatabaseFile();
  void ShowDatabaseProperty();
  // After a failed New or Open nothing of the old database stays on screen, and the
  // commands that need a database wait for the next successful New or Open.
  void ForgetDatabase();
  // The open database's tree could not be read: says so at once, naming the file, shows
  // nothing of it, closes it and leaves the no-database state. Nothing is written to it.
  void RejectUnreadableDatabase(std::string path);

  OpenDatabase& Database() const { return m_database; }
  const Dialogs& PaneDialogs() const { return m_dialogs; }
  CSearchResultView* SearchResults() const;
  // What the pane's commands do with the database, and what they tell.
  DatabaseCommandFlow& Flow() { return m_flow; }
  // From a label edit's commit: true when the node is no longer stored; the notice and the
  // tree read again come once the editor has closed and no command runs, since the tree is
  // not rebuilt under its own editor nor under a command. A rename stores nothing on a node
  // that is gone, so the edit is then refused.
  bool NoteGoneAfterEdit(int nodeId, const QString& name, const char* goneText);
  // Drops the rows of deleted nodes from the search results when they are of `resultKind`.
  void ForgetDeletedResults(int resultKind, std::vector<int> deletedIds) const;
  // The main window (the dialogs' parent), else this pane's window.
  QWidget* DialogParent();

  // The tree's items.
  // The item of the node, or null (only the items made so far are searched).
  QTreeWidgetItem* ItemOfId(int nodeId) const;
  QTreeWidgetItem* MakeItem(const std::string& name, int nodeId, int image, int selectedImage) const;
  static int ItemImage(const QTreeWidgetItem* item);
  static int ItemId(const QTreeWidgetItem* item);
  QTreeWidgetItem* SelectedItem() const;
  bool SelectedHasImage(int image) const;

  // The icon of a tree image, with its selected image.
  QIcon IconFor(int image, int selectedImage) const;

  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  class FlowPane;

  void RememberOpenDatabase(const std::string& path);
  // Runs a command of the pane: ends an open label edit first (Rename on the label being
  // edited keeps it), and gives a due notice before and after, never during the command.
  void RunCommand(int commandId);

  OpenDatabase& m_database;
  const OpenDatabase* m_otherDatabase = nullptr;
  Setup m_setup;
  QTreeView* m_wndTree;
  QToolBar* m_wndToolBar;
  framework::CommandSet m_commands;
  std::vector<QPixmap> m_imageList;
  mutable std::map<std::pair<int, int>, QIcon> m_iconCache;
  Dialogs m_dialogs;
  std::function<CSearchResultView*()> m_searchResults;
  DatabaseWaitSign* m_waitSign;
  std::chrono::milliseconds m_deletionProgressDelay{1000};
  std::unique_ptr<FlowPane> m_flowPane;
  DatabaseCommandFlow m_flow;
};

}  // namespace panes

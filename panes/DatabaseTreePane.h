#pragma once
// What the tree panes of a database ("Articles", "Books") share: a tool bar over a tree,
// the pane's actions, tool bar and keys built from its tables in resources/, the update
// pass, the context menu, and the database flow (New, which says why when it made no
// database; Open, which says so when the file is open already and asks before closing
// another; Property; forgetting a database that did not open and remembering the one that
// did in the user's settings; a file whose tree cannot be read is named in a message and
// shows nothing). A pane of one kind derives from it, registers its command handlers and
// adds what its records need.
//
// The database itself is an OpenDatabase the application owns and hands in; the pane
// decides when it is made, opened and closed, and closes it when the pane goes.

#include "framework/CommandSet.h"
#include "framework/CommandTarget.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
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
  static constexpr const char* kStageGoneText =
      "The stage \"%1\" is no longer in the database: another program deleted it. The tree now shows what the "
      "database holds.";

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
    QImage treeImages;  // the strip of tree images, each as wide as it is high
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
  // Runs a deletion as one batch; the deletion answers whether it was stored. False, with a
  // message, when the database did not store it: a failed deletion is rolled back whole,
  // and when it failed or its commit was refused the tree is read again (RebuildTree), so
  // no node shows as deleted that is still stored.
  bool StoreDeletion(const std::function<bool(CDatabaseLayer&)>& deletion);
  // As StoreDeletion, for a deletion of `total` nodes that reports how many it has deleted
  // so far: a DeletionProgress shows it, and is closed before any message.
  using BulkDeletion = std::function<bool(CDatabaseLayer&, const std::function<void(std::size_t deleted)>& progress)>;
  bool StoreBulkDeletion(std::size_t total, const BulkDeletion& deletion);
  // Says why the database added no node under the stage `parentId` (0: the top level),
  // named `parentName`: when the stage is no longer stored (another program deleted it),
  // that, and the tree is read again to show what the file holds; otherwise `failureText`.
  void ReportRefusedAdd(int parentId, const QString& parentName, const char* failureText);
  // As ReportIfGone, from a label edit's commit: the message and the new tree come once the
  // label editor has closed, since the tree is not rebuilt under its own editor. A rename
  // stores nothing on a node that is gone, so the edit is then refused.
  bool ReportIfGoneAfterEdit(int nodeId, const QString& name, const char* goneText);
  // Deletes the stage through StoreDeletion with `deleteStage`, unless another program
  // already deleted it: that is then said as ReportIfGone says it (kStageGoneText). True
  // only when this deletion removed the stage, whose children the pane then moves up.
  bool StoreStageDeletion(int stageId, const QString& name, bool (CDatabaseLayer::*deleteStage)(int));
  // Drops the rows of deleted nodes from the search results when they are of `resultKind`.
  void ForgetDeletedResults(int resultKind, std::vector<int> deletedIds) const;
  // The main window (the dialogs' parent), else this pane's window.
  QWidget* DialogParent();

  // The tree's items.
  QTreeWidgetItem* MakeItem(const std::string& name, int nodeId, int image, int selectedImage) const;
  static int ItemImage(const QTreeWidgetItem* item);
  static int ItemId(const QTreeWidgetItem* item);
  QTreeWidgetItem* SelectedItem() const;
  bool SelectedHasImage(int image) const;

  // The icon of a tree image, with its selected image.
  QIcon IconFor(int image, int selectedImage) const;

  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void RememberOpenDatabase(const std::string& path);
  // StoreDeletion, with `beforeMessage` run (when set) before a failure is told.
  bool StoreDeletion(const std::function<bool(CDatabaseLayer&)>& deletion, const std::function<void()>& beforeMessage);
  // When the node `nodeId` is no longer stored (another program deleted it): says so with
  // `goneText` (%1: `name`), reads the tree again to show what the file holds, and answers
  // true. False when it is stored, and when the database cannot tell.
  bool ReportIfGone(int nodeId, const QString& name, const char* goneText);
  // Says that a node is no longer stored and reads the tree again.
  void ReportGone(const QString& name, const char* goneText);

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
};

}  // namespace panes

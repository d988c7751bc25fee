#pragma once
// What the tree panes' commands do with the database, apart from any widget: deletions
// stored as one batch (rolled back whole when any part fails), the checks against what
// another program changed meanwhile, and what the user is then told. The pane answers the
// flow's small message interface (Pane) over its widgets; tests script it.
//
// Whenever what is stored differs from what the tree shows, the flow has the pane read the
// tree again, so no command goes on from a tree that passes for the file. A notice that a
// node is gone, found while a label edit ends, waits until no command runs: a tree read again
// under a running command would pull its items away from it.
//
// GUI thread only.

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDatabaseLayer;

namespace panes {

class DatabaseCommandFlow {
 public:
  // What is said of a stage another program deleted; %1 is its name.
  static constexpr const char* kStageGoneText =
      "The stage \"%1\" is no longer in the database: another program deleted it. The tree now shows what the "
      "database holds.";

  // The progress of a deletion of many nodes.
  class Progress {
   public:
    virtual ~Progress() = default;
    // The nodes deleted so far (may handle pending events).
    virtual void operator()(std::size_t deleted) = 0;
    // Takes the progress down for good; called before anything is told.
    virtual void close() = 0;
  };

  // What the flow asks of the pane.
  class Pane {
   public:
    virtual ~Pane() = default;
    // The open database; null when none is.
    virtual CDatabaseLayer* database() = 0;
    // Tells the user of a failure, in an error box that stays until it is answered.
    virtual void tell(const QString& text) = 0;
    // Reads the whole tree from the database again and shows it.
    virtual void rereadTree() = 0;
    // Shows the progress of a deletion of `total` nodes (never null).
    virtual std::unique_ptr<Progress> startProgress(std::size_t total) = 0;
  };

  // What a deletion came to.
  enum class Deletion {
    NotDone,     // nothing was deleted; the user was told why
    Done,        // stored as the tree showed it: the pane removes its items itself
    DoneReread,  // stored, but the file held more than the tree showed: the tree was read again
  };

  // The node a deletion starts from, as the tree shows it.
  struct ShownNode {
    int id;
    QString name;
    // The name of the stage it is shown in; nothing at the top level.
    std::optional<QString> parentName;
    // The ids the tree holds for the node and everything below it.
    std::vector<int> subtreeIds;
  };

  using BulkDeletion = std::function<bool(CDatabaseLayer&, const std::function<void(std::size_t deleted)>& progress)>;

  explicit DatabaseCommandFlow(Pane& pane) : m_pane(pane) {}

  // Runs a deletion as one batch; the deletion answers whether it was stored. False, with a
  // message, when the database did not store it; when it failed or its commit was refused
  // the tree is read again, so no node shows as deleted that is still stored.
  bool StoreDeletion(const std::function<bool(CDatabaseLayer&)>& deletion);
  // Deletes the node and everything below it that the tree shows (`deletion` on those ids,
  // which reports its progress). Nodes another program stored below it meanwhile are not
  // deleted (the database keeps them under the node's parent): the tree is read again and
  // the user told how many there were and where they are now.
  Deletion StoreSubtreeDeletion(const ShownNode& node, const BulkDeletion& deletion);
  // Deletes the stage with `deleteStage` (its children move up to its parent), unless
  // another program already deleted it: that is then said, and the tree read again. When
  // the stage held other nodes than the tree shows, the tree is read again and the user told
  // of those another program added.
  Deletion StoreStageDeletion(const ShownNode& stage, bool (CDatabaseLayer::*deleteStage)(int));
  // Says why the database added no node under the stage `parentId` (0: the top level),
  // named `parentName`: when the stage is no longer stored, that, and the tree is read
  // again; otherwise `failureText`.
  void ReportRefusedAdd(int parentId, const QString& parentName, const char* failureText);
  // From a label edit's commit: true when the node is no longer stored, and then the
  // notice (`goneText`, %1: `name`) and the tree read again are due: they come with
  // DeliverPendingNotice, once the editor has closed and no command runs.
  bool NoteIfGoneAfterEdit(int nodeId, const QString& name, const char* goneText);
  // Gives a due notice, unless a command is running.
  void DeliverPendingNotice();

  // While one exists, a command runs: due notices wait, and are given as the last one ends.
  class RunningCommand {
   public:
    explicit RunningCommand(DatabaseCommandFlow& flow);
    ~RunningCommand();
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

   private:
    DatabaseCommandFlow& m_flow;
  };

 private:
  // StoreDeletion, with `beforeMessage` run (when set) before a failure is told.
  bool StoreDeletion(const std::function<bool(CDatabaseLayer&)>& deletion, const std::function<void()>& beforeMessage);
  // After a deletion was stored: when the file held nodes the tree did not show (or, for a
  // deletion that keeps what is below, lacked some it showed), reads the tree again and says
  // so. `stored` is what the file held below the node before the deletion.
  Deletion CompareWithShown(const ShownNode& node, const std::vector<int>& stored, bool keepsBelow);
  void ReportGone(const QString& name, const char* goneText);

  struct Notice {
    QString name;
    const char* goneText;
  };

  Pane& m_pane;
  int m_runningCommands = 0;
  std::optional<Notice> m_pendingNotice;
};

}  // namespace panes

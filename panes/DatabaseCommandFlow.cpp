#include "panes/DatabaseCommandFlow.h"

#include "database/BatchTransaction.h"
#include "database/CDatabaseLayer.h"

#include <algorithm>

namespace panes {

namespace {

// Shown when a deletion was not stored.
constexpr const char* kDeleteNotStoredText =
    "The database did not store the deletion; the tree shows what the database holds.";

// Shown when a node's parent stage is no longer stored; %1 is the stage's name.
constexpr const char* kParentGoneText =
    "The stage \"%1\" is no longer in the database: another program deleted it. Nothing was added; the tree "
    "now shows what the database holds.";

// Shown when a deletion met nodes another program had stored below the node; %1 how many
// ("1 node", "2 nodes"), %2 the node's name, %3 where they are now.
constexpr const char* kAddedElsewhereText =
    "Another program had added %1 below \"%2\" that the tree did not show. They were kept and are now %3. "
    "The tree now shows what the database holds.";
constexpr const char* kAtTopLevel = "at the top level";
constexpr const char* kInStage = "in the stage \"%1\"";

QString nodeCount(std::size_t count) {
  return count == 1 ? QStringLiteral("1 node") : QStringLiteral("%1 nodes").arg(count);
}

// The ids of `from` that `other` lacks.
std::vector<int> missingFrom(std::vector<int> from, std::vector<int> other) {
  std::sort(from.begin(), from.end());
  std::sort(other.begin(), other.end());
  std::vector<int> missing;
  std::set_difference(from.begin(), from.end(), other.begin(), other.end(), std::back_inserter(missing));
  return missing;
}

}  // namespace

DatabaseCommandFlow::RunningCommand::RunningCommand(DatabaseCommandFlow& flow) : m_flow(flow) {
  ++m_flow.m_runningCommands;
}

DatabaseCommandFlow::RunningCommand::~RunningCommand() {
  --m_flow.m_runningCommands;
  m_flow.DeliverPendingNotice();
}

bool DatabaseCommandFlow::StoreDeletion(const std::function<bool(CDatabaseLayer&)>& deletion) {
  return StoreDeletion(deletion, {});
}

bool DatabaseCommandFlow::StoreDeletion(const std::function<bool(CDatabaseLayer&)>& deletion,
                                        const std::function<void()>& beforeMessage) {
  const auto sayNotStored = [this, &beforeMessage] {
    if (beforeMessage) beforeMessage();
    m_pane.tell(QString::fromUtf8(kDeleteNotStoredText));
  };
  CDatabaseLayer* database = m_pane.database();
  if (!database) return false;
  database::BatchTransaction transaction(*database);
  if (!transaction.isOpen()) {
    sayNotStored();
    return false;
  }
  // A deletion that failed part way is undone whole, also by a back end whose statements
  // are not undone on their own.
  const bool done = deletion(*database);
  if (!done) transaction.rollBack();
  if (done && transaction.end()) return true;
  sayNotStored();
  m_pane.rereadTree();
  return false;
}

DatabaseCommandFlow::Deletion DatabaseCommandFlow::StoreSubtreeDeletion(const ShownNode& node,
                                                                        const BulkDeletion& deletion) {
  const std::unique_ptr<Progress> progress = m_pane.startProgress(node.subtreeIds.size());
  std::vector<int> stored;
  const bool deleted = StoreDeletion(
      [&](CDatabaseLayer& database) {
        // Looked at inside the batch, which holds the write lock: nothing is added between
        // the look and the deletion.
        if (!database.StoredSubtreeIds(node.id, stored)) stored = node.subtreeIds;
        return deletion(database, [&progress](std::size_t done) { (*progress)(done); });
      },
      [&progress] { progress->close(); });
  progress->close();
  if (!deleted) return Deletion::NotDone;
  return CompareWithShown(node, stored, false);
}

DatabaseCommandFlow::Deletion DatabaseCommandFlow::StoreStageDeletion(const ShownNode& stage,
                                                                      bool (CDatabaseLayer::*deleteStage)(int)) {
  // Looked up inside the deletion's batch, which holds the write lock: no other program
  // deletes or adds below the stage between the look and the deletion.
  bool gone = false;
  std::vector<int> stored;
  const bool deleted = StoreDeletion([&](CDatabaseLayer& database) {
    gone = database.IsNodeGone(stage.id);
    if (gone) return true;
    if (!database.StoredSubtreeIds(stage.id, stored)) stored = stage.subtreeIds;
    return (database.*deleteStage)(stage.id);
  });
  if (!deleted) return Deletion::NotDone;
  if (gone) {
    ReportGone(stage.name, kStageGoneText);
    return Deletion::NotDone;
  }
  return CompareWithShown(stage, stored, true);
}

DatabaseCommandFlow::Deletion DatabaseCommandFlow::CompareWithShown(const ShownNode& node,
                                                                    const std::vector<int>& stored, bool keepsBelow) {
  const std::vector<int> added = missingFrom(stored, node.subtreeIds);
  // Nodes another program deleted below a deleted subtree are gone from the tree with it;
  // below a stage whose children stay, the tree would go on showing them.
  std::vector<int> deletedElsewhere = keepsBelow ? missingFrom(node.subtreeIds, stored) : std::vector<int>{};
  deletedElsewhere.erase(std::remove(deletedElsewhere.begin(), deletedElsewhere.end(), node.id),
                         deletedElsewhere.end());
  if (added.empty() && deletedElsewhere.empty()) return Deletion::Done;
  // The tree first, so that the box stands over what it describes.
  m_pane.rereadTree();
  if (!added.empty()) {
    const QString where =
        node.parentName ? QString::fromUtf8(kInStage).arg(*node.parentName) : QString::fromUtf8(kAtTopLevel);
    m_pane.tell(QString::fromUtf8(kAddedElsewhereText).arg(nodeCount(added.size()), node.name, where));
  }
  return Deletion::DoneReread;
}

void DatabaseCommandFlow::ReportRefusedAdd(int parentId, const QString& parentName, const char* failureText) {
  CDatabaseLayer* database = m_pane.database();
  if (parentId != 0 && database && database->IsNodeGone(parentId)) {
    ReportGone(parentName, kParentGoneText);
    return;
  }
  m_pane.tell(QString::fromUtf8(failureText));
}

bool DatabaseCommandFlow::NoteIfGoneAfterEdit(int nodeId, const QString& name, const char* goneText) {
  CDatabaseLayer* database = m_pane.database();
  if (!database || !database->IsNodeGone(nodeId)) return false;
  m_pendingNotice = Notice{name, goneText};
  return true;
}

void DatabaseCommandFlow::DeliverPendingNotice() {
  if (m_runningCommands > 0 || !m_pendingNotice) return;
  const Notice notice = *m_pendingNotice;
  m_pendingNotice.reset();
  // A database closed meanwhile has no tree to show again.
  if (m_pane.database()) ReportGone(notice.name, notice.goneText);
}

void DatabaseCommandFlow::ReportGone(const QString& name, const char* goneText) {
  m_pane.tell(QString::fromUtf8(goneText).arg(name));
  m_pane.rereadTree();
}

}  // namespace panes

#pragma once
// The article tree as a Qt item model: one column, the node's name, its image and its id,
// over a plain articles::ArticleNodeTree. A model index carries the node id, which stays the
// same while nodes are added or removed, so the view keeps what it shows (expanded stages,
// the current node) across every change made here: each change is announced to the view
// before and after the tree makes it, one row at a time, as Qt's model/view contract asks.
//
// The titles are also kept case-folded (platform::FoldedTitles), slot by slot with the tree's
// records, for Find.

#include "articles/ArticleNodeTree.h"
#include "database/NodeRecords.h"
#include "platform/FoldedTitles.h"
#include "platform/WorkerThreads.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace articles {

class ArticleNodeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  // The roles beside the text and the icon: the node id and the tree image.
  static constexpr int kNodeIdRole = Qt::UserRole;
  static constexpr int kImageRole = Qt::UserRole + 1;
  // The icon of an image, with its selected image.
  using IconSource = std::function<QIcon(int image, int selectedImage)>;

  // The titles of a large tree are folded on the threads `threads` gives, or on the calling
  // thread when it gives none.
  explicit ArticleNodeModel(IconSource icons, QObject* parent = nullptr,
                            platform::ThreadStarter threads = platform::startThread);

  // Every change below throws what making it throws (std::bad_alloc), on whichever thread.
  // The model then shows no records, and the view has been told of the end of what was
  // announced as of its start, then (but for a reset) of a reset: a tree changed halfway, or
  // titles out of step with its records, would show and find other nodes than the records.

  // Shows these records, as a reload does: nothing of the former tree is kept.
  void resetRecords(std::vector<ArticleNodeRecord> records);
  // Appends a record, shown as the last child of its parent (or of the top level).
  void appendRecord(ArticleNodeRecord record);
  // Removes the shown nodes of these ids with their records; nodes shown below them that
  // are not listed are no longer shown (their parent is gone), as after a reload.
  void removeRecords(const std::vector<int>& ids);
  // Removes a shown stage and moves its children to the stage's parent, where they show
  // among its children in record order, as a reload would show them.
  void removeStageKeepingChildren(int stageId);
  // Renames every record of the id.
  void renameRecords(int id, const std::string& name);
  // The records as the database holds them, in the order read and added.
  std::vector<ArticleNodeRecord> records() const { return m_tree.records(); }
  std::size_t recordCount() const { return m_tree.recordCount(); }
  // The first record of the id, shown or not; null when none is stored. Valid until the
  // next change.
  const ArticleNodeRecord* storedRecord(int id) const { return m_tree.storedRecord(id); }

  // The ids of the articles (leaves) whose title contains the text, ignoring case, in
  // record order; with their titles.
  std::vector<std::pair<int, std::string>> findArticles(const QString& text) const;

  // The ids of a shown node and of every node shown below it, level by level: the node,
  // its children, their children, each level in record order. Empty when the node is not
  // shown.
  std::vector<int> shownSubtreeIds(int id) const { return m_tree.shownSubtreeIds(id); }
  // The record of a shown node, or null. Valid until the next change.
  const ArticleNodeRecord* shownRecord(int id) const { return m_tree.shownRecord(id); }

  // The index of the shown node with the id; invalid when no such node is shown.
  QModelIndex indexOfId(int id) const;
  // The node id of an index of this model; 0 (the top level) for an invalid one.
  static int idOf(const QModelIndex& index);
  static int imageOf(const QModelIndex& index) { return index.data(kImageRole).toInt(); }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Places the records in the tree and folds their titles: the work of a reset.
  void placeRecords(std::vector<ArticleNodeRecord> records);
  // The node of an index of this model when it still shows, else the top level.
  int shownIdOf(const QModelIndex& index) const;
  // Hides a shown node, with what shows below it, as one removed row.
  void removeShownRow(int id);
  // Moves a shown node to the children of another shown node (or the top level) as one
  // moved row.
  void moveShownRow(int id, int parentId);
  // Drops the removed records from the tree and the titles alike, once they are many.
  void compactIfDue();

  // What the view was told has begun and not yet ended.
  enum class Announced { kNothing, kReset, kInsert, kRemove, kMove };
  // Tells the view that the announced change has ended.
  void endAnnounced();
  // Makes a change; whatever it throws, the model shows no records (see above) before the
  // exception goes on.
  template <class Change>
  void guarded(Change&& change);
  void dropAfterFailure();

  IconSource m_icons;
  platform::ThreadStarter m_threads;
  ArticleNodeTree m_tree;
  platform::FoldedTitles m_folded;  // the titles of the tree's record slots, case-folded
  Announced m_announced = Announced::kNothing;
};

}  // namespace articles

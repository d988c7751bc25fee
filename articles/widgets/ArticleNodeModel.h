#pragma once
// The article tree as a model over the node records themselves: one column, the record's
// name, its image and its id. Nothing is made per node beyond the records: each record has
// its row under its parent (or none when it is not shown), ids are found in a flat table,
// and each stage that has children keeps the list of their ids in record order.
//
// A record is shown when its parent chain leads to the top level (parent id 0), it is the
// first record of its id, and its id is not 0; records in cycles are not shown.
//
// A model index carries the node id, which stays the same when nodes are added or removed,
// so the view keeps what it shows (expanded stages, the current node) across such changes.
// Adding a node costs the one row, removing costs the nodes removed and their siblings: a
// removed record is only marked, and the marked ones are dropped when the records are next
// asked for, or once they are as many as the others.
//
// The titles are also kept lower-cased (platform::FoldedTitles), for Find.

#include "database/NodeRecords.h"
#include "platform/FoldedTitles.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>
#include <string>
#include <unordered_map>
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

  explicit ArticleNodeModel(IconSource icons, QObject* parent = nullptr);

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
  const std::vector<ArticleNodeRecord>& records();

  // The ids of the articles (leaves) whose title contains the text, ignoring case, in
  // record order; with their titles.
  std::vector<std::pair<int, std::string>> findArticles(const QString& text) const;

  // The ids of a shown node and of every node shown below it, level by level: the node,
  // its children, their children, each level in record order. Empty when the node is not
  // shown.
  std::vector<int> shownSubtreeIds(int id) const;
  // The record of a shown node, or null.
  const ArticleNodeRecord* shownRecord(int id) const;

  // The index of the shown node with the id; invalid when no such node is shown.
  QModelIndex indexOfId(int id) const;
  static int idOf(const QModelIndex& index) { return index.data(kNodeIdRole).toInt(); }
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
  // Id to a number (a record slot, a list), or kNone: a flat table for the dense ids
  // stored ids are, a hash for the rest.
  class IdTable {
   public:
    static constexpr int kNone = -1;
    void clear(std::size_t denseSize);
    int find(int id) const;
    void set(int id, int value);
    void erase(int id) { set(id, kNone); }

   private:
    std::vector<int> m_dense;
    std::unordered_map<int, int> m_sparse;
  };

  // Works out which records show and where, from the records alone.
  void rebuildShape();
  // The children of a parent id (0: the top level), or null when it has none.
  std::vector<int>* childrenOf(int parentId);
  const std::vector<int>* childrenOf(int parentId) const;
  std::vector<int>& childListOf(int parentId);
  // The shown record of an index or id; kNone when none.
  int slotOf(const QModelIndex& index) const;
  QModelIndex indexOfSlot(int slot) const;
  // The index of a parent id (0: the root).
  QModelIndex indexOfParent(int parentId) const;
  // Takes a shown node (and what is shown below it) out of its parent's list.
  void detachShown(int slot);
  void renumberFrom(const std::vector<int>& list, std::size_t first);
  // Marks a record removed.
  void markRemoved(int slot);
  // Drops the records marked removed and renumbers the slots.
  void dropRemoved();

  IconSource m_icons;
  std::vector<ArticleNodeRecord> m_records;
  std::vector<int> m_row;  // row of each record under its parent; -1 not shown, -2 removed
  std::size_t m_removed = 0;
  IdTable m_slotOfId;  // shown records by id
  IdTable m_listOfId;  // children lists by parent id (0: the top level)
  std::vector<std::vector<int>> m_lists;
  std::vector<int> m_freeLists;  // lists no parent uses any more
  platform::FoldedTitles m_folded;  // the titles of m_records, lower-cased
};

}  // namespace articles

#pragma once
// The article tree as a model over the node records themselves: one column, the record's
// name, its image and its id. Nothing is made per node beyond the records: the shape lives
// in flat vectors (each shown node's parent and row, the children of every node as one
// range of a single list) and ids are found in a flat table (or a sorted list when sparse).
//
// A model index carries the node id, which stays the same when nodes are added or removed,
// so the view keeps what it shows (expanded stages, the current node) across such changes.

#include "database/NodeRecords.h"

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

  explicit ArticleNodeModel(IconSource icons, QObject* parent = nullptr);

  // Shows these records, as a reload does: nothing of the former tree is kept.
  void resetRecords(std::vector<ArticleNodeRecord> records);
  // Appends a record, shown as the last child of its parent (or of the top level).
  void appendRecord(ArticleNodeRecord record);
  // Removes every record of the id, and the nodes shown below it.
  void removeRecords(int id);
  // Renames every record of the id.
  void renameRecords(int id, const std::string& name);
  const std::vector<ArticleNodeRecord>& records() const { return m_records; }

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
  static constexpr int kTop = -1;
  // Works out the shape of the tree from the records.
  void rebuildShape();
  // The shown node (placement) of an index or id; kTop for the top level, -2 for none.
  int placementOf(const QModelIndex& index) const;
  int placementOfId(int id) const;
  // The children of a placement (kTop: the top level) as a range of m_children.
  std::pair<int, int> childRange(int placement) const;
  QModelIndex indexOfPlacement(int placement) const;

  IconSource m_icons;
  std::vector<ArticleNodeRecord> m_records;
  std::vector<int> m_record;         // record index of each placement
  std::vector<int> m_parent;         // parent placement of each placement, kTop at the top
  std::vector<int> m_row;            // row of each placement under its parent
  std::vector<int> m_childStart;     // children of placement p: m_children[m_childStart[p+1] .. m_childStart[p+2])
  std::vector<int> m_children;       // placements grouped by parent, the top level first
  std::vector<int> m_placementOfId;  // dense ids: placement by id, or none
  std::vector<std::pair<int, int>> m_placementById;  // other ids: (id, placement), by id
};

}  // namespace articles

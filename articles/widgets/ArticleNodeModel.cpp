#include "articles/widgets/ArticleNodeModel.h"

#include "articles/ArticleTreeModel.h"

#include <algorithm>

namespace articles {

namespace {
constexpr int kNone = -2;
}

ArticleNodeModel::ArticleNodeModel(IconSource icons, QObject* parent)
    : QAbstractItemModel(parent), m_icons(std::move(icons)) {
  rebuildShape();
}

void ArticleNodeModel::rebuildShape() {
  const std::vector<TreePlacement> plan = planArticleTree(m_records);
  const int count = static_cast<int>(plan.size());
  m_record.assign(plan.size(), 0);
  m_parent.assign(plan.size(), kTop);
  m_row.assign(plan.size(), 0);
  // Counting sort of the placements by parent: slot 0 is the top level, slot p+1 placement p.
  m_childStart.assign(plan.size() + 2, 0);
  for (int p = 0; p < count; ++p) {
    m_record[p] = static_cast<int>(plan[p].record);
    m_parent[p] = plan[p].parent;
    ++m_childStart[plan[p].parent + 2];
  }
  for (std::size_t slot = 1; slot < m_childStart.size(); ++slot) m_childStart[slot] += m_childStart[slot - 1];
  m_children.assign(plan.size(), 0);
  std::vector<int> next(m_childStart.begin(), m_childStart.end() - 1);
  for (int p = 0; p < count; ++p) {
    const int slot = m_parent[p] + 1;
    m_row[p] = next[slot] - m_childStart[slot];
    m_children[next[slot]++] = p;
  }
  // Dense ids (as stored ids are) index a flat table; others are found in a sorted list.
  int highest = 0;
  bool dense = true;
  for (int p = 0; p < count && dense; ++p) {
    const int id = m_records[m_record[p]].id;
    dense = id > 0 && id < 4 * count + 1024;
    highest = std::max(highest, id);
  }
  m_placementById.clear();
  m_placementOfId.clear();
  if (dense) {
    m_placementOfId.assign(static_cast<std::size_t>(highest) + 1, kNone);
    for (int p = 0; p < count; ++p) m_placementOfId[static_cast<std::size_t>(m_records[m_record[p]].id)] = p;
    return;
  }
  m_placementById.reserve(plan.size());
  for (int p = 0; p < count; ++p) m_placementById.emplace_back(m_records[m_record[p]].id, p);
  std::sort(m_placementById.begin(), m_placementById.end());
}

void ArticleNodeModel::resetRecords(std::vector<ArticleNodeRecord> records) {
  beginResetModel();
  m_records = std::move(records);
  rebuildShape();
  endResetModel();
}

void ArticleNodeModel::appendRecord(ArticleNodeRecord record) {
  const int parent = record.parent_id == 0 ? kTop : placementOfId(record.parent_id);
  if (parent == kNone || placementOfId(record.id) != kNone || record.id == 0) {
    // Not shown (its parent is not, or its id is taken): only the records change.
    m_records.push_back(std::move(record));
    return;
  }
  const auto range = childRange(parent);
  const int row = range.second - range.first;
  beginInsertRows(indexOfPlacement(parent), row, row);
  m_records.push_back(std::move(record));
  rebuildShape();
  endInsertRows();
}

void ArticleNodeModel::removeRecords(int id) {
  const auto sameId = [id](const ArticleNodeRecord& record) { return record.id == id; };
  const int placement = placementOfId(id);
  if (placement == kNone) {
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(), sameId), m_records.end());
    return;
  }
  const int row = m_row[placement];
  beginRemoveRows(indexOfPlacement(m_parent[placement]), row, row);
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(), sameId), m_records.end());
  rebuildShape();
  endRemoveRows();
}

void ArticleNodeModel::renameRecords(int id, const std::string& name) {
  for (ArticleNodeRecord& record : m_records)
    if (record.id == id) record.name = name;
  const QModelIndex shown = indexOfId(id);
  if (shown.isValid()) emit dataChanged(shown, shown, {Qt::DisplayRole, Qt::EditRole});
}

int ArticleNodeModel::placementOfId(int id) const {
  if (!m_placementOfId.empty())
    return id >= 0 && static_cast<std::size_t>(id) < m_placementOfId.size()
               ? m_placementOfId[static_cast<std::size_t>(id)]
               : kNone;
  const auto found = std::lower_bound(m_placementById.begin(), m_placementById.end(), std::make_pair(id, 0));
  return found != m_placementById.end() && found->first == id ? found->second : kNone;
}

int ArticleNodeModel::placementOf(const QModelIndex& index) const {
  if (!index.isValid()) return kTop;
  return placementOfId(static_cast<int>(static_cast<quint32>(index.internalId())));
}

std::pair<int, int> ArticleNodeModel::childRange(int placement) const {
  const auto slot = static_cast<std::size_t>(placement + 1);
  return {m_childStart[slot], m_childStart[slot + 1]};
}

QModelIndex ArticleNodeModel::indexOfPlacement(int placement) const {
  if (placement < 0) return {};
  const int id = m_records[m_record[placement]].id;
  return createIndex(m_row[placement], 0, static_cast<quintptr>(static_cast<quint32>(id)));
}

QModelIndex ArticleNodeModel::indexOfId(int id) const {
  const int placement = placementOfId(id);
  return placement == kNone ? QModelIndex() : indexOfPlacement(placement);
}

QModelIndex ArticleNodeModel::index(int row, int column, const QModelIndex& parent) const {
  const int placement = placementOf(parent);
  if (column != 0 || row < 0 || placement == kNone) return {};
  const auto range = childRange(placement);
  if (row >= range.second - range.first) return {};
  return indexOfPlacement(m_children[static_cast<std::size_t>(range.first + row)]);
}

QModelIndex ArticleNodeModel::parent(const QModelIndex& child) const {
  const int placement = placementOf(child);
  if (placement < 0) return {};
  return indexOfPlacement(m_parent[placement]);
}

int ArticleNodeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const int placement = placementOf(parent);
  if (placement == kNone) return 0;
  const auto range = childRange(placement);
  return range.second - range.first;
}

int ArticleNodeModel::columnCount(const QModelIndex&) const { return 1; }

bool ArticleNodeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant ArticleNodeModel::data(const QModelIndex& index, int role) const {
  const int placement = placementOf(index);
  if (placement < 0) return {};
  const ArticleNodeRecord& record = m_records[m_record[placement]];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(record.name);
    case Qt::DecorationRole:
      return m_icons ? m_icons(imageForNodeType(record.type), selectedImageForNodeType(record.type)) : QIcon();
    case kNodeIdRole:
      return record.id;
    case kImageRole:
      return imageForNodeType(record.type);
    default:
      return {};
  }
}

bool ArticleNodeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || placementOf(index) < 0) return false;
  renameRecords(idOf(index), value.toString().toStdString());
  return true;
}

Qt::ItemFlags ArticleNodeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

}  // namespace articles

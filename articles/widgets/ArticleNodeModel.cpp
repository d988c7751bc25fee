#include "articles/widgets/ArticleNodeModel.h"

#include "articles/ArticleTreeModel.h"

#include <algorithm>
#include <future>

namespace articles {

namespace {

constexpr int kNone = -1;
constexpr int kRemoved = -2;

// How many ids a flat table covers for these records: up to the highest id that is not
// far beyond their count (stored ids are dense); ids above go to a hash.
std::size_t denseTableSize(const std::vector<ArticleNodeRecord>& records) {
  const long long limit = 4LL * static_cast<long long>(records.size()) + 1024;
  long long highest = -1;
  for (const ArticleNodeRecord& record : records)
    if (record.id >= 0 && record.id < limit) highest = std::max<long long>(highest, record.id);
  return static_cast<std::size_t>(highest + 1);
}

quintptr internalIdOf(int id) { return static_cast<quintptr>(static_cast<quint32>(id)); }

}  // namespace

// ---- IdTable ----

void ArticleNodeModel::IdTable::clear(std::size_t denseSize) {
  m_dense.assign(denseSize, kNone);
  m_sparse.clear();
}

int ArticleNodeModel::IdTable::find(int id) const {
  if (id >= 0 && static_cast<std::size_t>(id) < m_dense.size()) return m_dense[static_cast<std::size_t>(id)];
  if (m_sparse.empty()) return kNone;
  const auto found = m_sparse.find(id);
  return found == m_sparse.end() ? kNone : found->second;
}

void ArticleNodeModel::IdTable::set(int id, int value) {
  const auto at = static_cast<std::size_t>(id);
  if (id >= 0 && at >= m_dense.size() && at < 2 * m_dense.size() + 1024) {
    // New ids follow the highest: the flat table grows, and takes over what the hash
    // held in its new range.
    m_dense.resize(std::max(at + 1, 2 * m_dense.size()), kNone);
    for (auto entry = m_sparse.begin(); entry != m_sparse.end();) {
      if (entry->first >= 0 && static_cast<std::size_t>(entry->first) < m_dense.size()) {
        m_dense[static_cast<std::size_t>(entry->first)] = entry->second;
        entry = m_sparse.erase(entry);
      } else {
        ++entry;
      }
    }
  }
  if (id >= 0 && at < m_dense.size()) {
    m_dense[at] = value;
  } else if (value == kNone) {
    m_sparse.erase(id);
  } else {
    m_sparse[id] = value;
  }
}

// ---- The shape ----

ArticleNodeModel::ArticleNodeModel(IconSource icons, QObject* parent)
    : QAbstractItemModel(parent), m_icons(std::move(icons)) {
  rebuildShape();
}

void ArticleNodeModel::rebuildShape() {
  const std::size_t count = m_records.size();
  const std::size_t denseSize = denseTableSize(m_records);
  m_row.assign(count, kNone);
  m_slotOfId.clear(denseSize);
  m_listOfId.clear(denseSize);
  m_lists.clear();
  m_freeLists.clear();
  m_removed = 0;
  m_lists.emplace_back();  // the top level
  m_listOfId.set(0, 0);

  // The titles are folded for Find meanwhile, on other threads (a large tree): they only
  // read the names.
  auto folding = std::async(count >= 100000 ? std::launch::async : std::launch::deferred, [this, count] {
    m_folded.assign(count, [this](std::size_t i) { return std::string_view(m_records[i].name); });
  });

  // The walks below read these small arrays, not the records: a million nodes with
  // scattered parents stay within the processor's caches.
  std::vector<int> ids(count), parents(count);
  for (std::size_t i = 0; i < count; ++i) {
    ids[i] = m_records[i].id;
    parents[i] = m_records[i].parent_id;
    if (ids[i] != 0 && m_slotOfId.find(ids[i]) == kNone) m_slotOfId.set(ids[i], static_cast<int>(i));
  }

  // Whether each record is shown: its chain of parents is followed until the top level or
  // a record already decided; every record on the chain then has the same answer.
  enum : char { kUnknown, kOnChain, kShown, kHidden };
  std::vector<char> state(count, kUnknown);
  std::vector<int> parentSlot(count, kNone);  // met on the way, for the lists below
  std::vector<int> chain;
  for (std::size_t first = 0; first < count; ++first) {
    if (state[first] != kUnknown) continue;
    chain.clear();
    char answer = kHidden;
    for (int slot = static_cast<int>(first);;) {
      if (state[slot] != kUnknown) {
        answer = state[slot] == kShown ? kShown : kHidden;  // on the chain: a cycle
        break;
      }
      state[slot] = kOnChain;
      chain.push_back(slot);
      if (ids[slot] == 0 || m_slotOfId.find(ids[slot]) != slot) break;  // id 0, or a later duplicate
      if (parents[slot] == 0) {
        answer = kShown;
        break;
      }
      const int parent = m_slotOfId.find(parents[slot]);
      parentSlot[static_cast<std::size_t>(slot)] = parent;
      if (parent == kNone) break;  // the parent is not stored
      slot = parent;
    }
    for (int slot : chain) state[slot] = answer;
  }

  // The children lists, in record order: a list is made when its parent's first child is met.
  std::vector<int> listOfSlot(count + 1, kNone);  // by parent slot + 1; 0 for the top level
  listOfSlot[0] = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (state[i] != kShown) {
      if (ids[i] != 0 && m_slotOfId.find(ids[i]) == static_cast<int>(i)) m_slotOfId.erase(ids[i]);
      continue;
    }
    int& list = listOfSlot[static_cast<std::size_t>(parentSlot[i] + 1)];
    if (list == kNone) {
      list = static_cast<int>(m_lists.size());
      m_listOfId.set(parents[i], list);
      m_lists.emplace_back();
    }
    std::vector<int>& children = m_lists[static_cast<std::size_t>(list)];
    m_row[i] = static_cast<int>(children.size());
    children.push_back(ids[i]);
  }
  folding.get();
}

std::vector<int>* ArticleNodeModel::childrenOf(int parentId) {
  const int list = m_listOfId.find(parentId);
  return list == kNone ? nullptr : &m_lists[static_cast<std::size_t>(list)];
}

const std::vector<int>* ArticleNodeModel::childrenOf(int parentId) const {
  const int list = m_listOfId.find(parentId);
  return list == kNone ? nullptr : &m_lists[static_cast<std::size_t>(list)];
}

std::vector<int>& ArticleNodeModel::childListOf(int parentId) {
  if (std::vector<int>* list = childrenOf(parentId)) return *list;
  int index;
  if (!m_freeLists.empty()) {
    index = m_freeLists.back();
    m_freeLists.pop_back();
  } else {
    index = static_cast<int>(m_lists.size());
    m_lists.emplace_back();
  }
  m_listOfId.set(parentId, index);
  return m_lists[static_cast<std::size_t>(index)];
}

int ArticleNodeModel::slotOf(const QModelIndex& index) const {
  if (!index.isValid()) return kNone;
  return m_slotOfId.find(static_cast<int>(static_cast<quint32>(index.internalId())));
}

QModelIndex ArticleNodeModel::indexOfSlot(int slot) const {
  if (slot == kNone) return {};
  const auto at = static_cast<std::size_t>(slot);
  return createIndex(m_row[at], 0, internalIdOf(m_records[at].id));
}

QModelIndex ArticleNodeModel::indexOfParent(int parentId) const {
  return parentId == 0 ? QModelIndex() : indexOfSlot(m_slotOfId.find(parentId));
}

void ArticleNodeModel::renumberFrom(const std::vector<int>& list, std::size_t first) {
  for (std::size_t row = first; row < list.size(); ++row)
    m_row[static_cast<std::size_t>(m_slotOfId.find(list[row]))] = static_cast<int>(row);
}

// ---- Changes ----

void ArticleNodeModel::resetRecords(std::vector<ArticleNodeRecord> records) {
  beginResetModel();
  m_records = std::move(records);
  rebuildShape();
  endResetModel();
}

void ArticleNodeModel::appendRecord(ArticleNodeRecord record) {
  const int slot = static_cast<int>(m_records.size());
  const bool shown = record.id != 0 && m_slotOfId.find(record.id) == kNone &&
                     (record.parent_id == 0 || m_slotOfId.find(record.parent_id) != kNone);
  m_folded.append(record.name);
  if (!shown) {
    // Not shown (its parent is not, or its id is taken): only the records change.
    m_records.push_back(std::move(record));
    m_row.push_back(kNone);
    return;
  }
  const int parentId = record.parent_id, id = record.id;
  std::vector<int>& list = childListOf(parentId);
  const int row = static_cast<int>(list.size());
  beginInsertRows(indexOfParent(parentId), row, row);
  m_records.push_back(std::move(record));
  m_row.push_back(row);
  m_slotOfId.set(id, slot);
  list.push_back(id);
  endInsertRows();
}

void ArticleNodeModel::detachShown(int slot) {
  const int parentId = m_records[static_cast<std::size_t>(slot)].parent_id;
  std::vector<int>& siblings = *childrenOf(parentId);
  const int row = m_row[static_cast<std::size_t>(slot)];
  beginRemoveRows(indexOfParent(parentId), row, row);
  siblings.erase(siblings.begin() + row);
  renumberFrom(siblings, static_cast<std::size_t>(row));
  // What was shown below goes out of sight with it: a reload would not place it either.
  std::vector<int> below{m_records[static_cast<std::size_t>(slot)].id};
  while (!below.empty()) {
    const int id = below.back();
    below.pop_back();
    m_row[static_cast<std::size_t>(m_slotOfId.find(id))] = kNone;
    m_slotOfId.erase(id);
    const int list = m_listOfId.find(id);
    if (list == kNone) continue;
    std::vector<int>& children = m_lists[static_cast<std::size_t>(list)];
    below.insert(below.end(), children.begin(), children.end());
    std::vector<int>().swap(children);
    m_freeLists.push_back(list);
    m_listOfId.erase(id);
  }
  endRemoveRows();
}

void ArticleNodeModel::markRemoved(int slot) {
  m_row[static_cast<std::size_t>(slot)] = kRemoved;
  ++m_removed;
}

void ArticleNodeModel::dropRemoved() {
  if (m_removed == 0) return;
  std::vector<char> kept(m_records.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    kept[i] = m_row[i] != kRemoved;
    if (!kept[i]) continue;
    if (next != i) {
      m_records[next] = std::move(m_records[i]);
      m_row[next] = m_row[i];
      if (m_row[next] != kNone) m_slotOfId.set(m_records[next].id, static_cast<int>(next));
    }
    ++next;
  }
  m_records.resize(next);
  m_row.resize(next);
  m_folded.keep(kept);
  m_removed = 0;
}

const std::vector<ArticleNodeRecord>& ArticleNodeModel::records() {
  dropRemoved();
  return m_records;
}

void ArticleNodeModel::removeRecords(const std::vector<int>& ids) {
  std::vector<int> removed;
  for (int id : ids)
    if (const int slot = m_slotOfId.find(id); slot != kNone) removed.push_back(slot);
  // A subtree listed root first goes in one removal of its root's row.
  for (int slot : removed)
    if (m_row[static_cast<std::size_t>(slot)] != kNone) detachShown(slot);
  for (int slot : removed) markRemoved(slot);
  // The marked records cost nothing until they are as many as the others.
  if (2 * m_removed > m_records.size() + 1024) dropRemoved();
}

void ArticleNodeModel::removeStageKeepingChildren(int stageId) {
  const int slot = m_slotOfId.find(stageId);
  if (slot == kNone) return;
  const int stageParent = m_records[static_cast<std::size_t>(slot)].parent_id;
  std::vector<int> children;
  if (std::vector<int>* list = childrenOf(stageId)) {
    children.swap(*list);
    m_freeLists.push_back(m_listOfId.find(stageId));
    m_listOfId.erase(stageId);
  }
  // The children leave the view with the stage and come back under its parent, each with
  // what is shown below it.
  std::vector<int> childSlots;
  for (int child : children) {
    const int childSlot = m_slotOfId.find(child);
    childSlots.push_back(childSlot);
    m_row[static_cast<std::size_t>(childSlot)] = kNone;
    m_slotOfId.erase(child);
    m_records[static_cast<std::size_t>(childSlot)].parent_id = stageParent;
  }
  detachShown(slot);
  markRemoved(slot);
  std::vector<int>& siblings = childListOf(stageParent);
  for (int childSlot : childSlots) {
    // Siblings are in record order: the child goes before the first one stored after it.
    const auto position = std::partition_point(siblings.begin(), siblings.end(), [this, childSlot](int sibling) {
      return m_slotOfId.find(sibling) < childSlot;
    });
    const int row = static_cast<int>(position - siblings.begin());
    beginInsertRows(indexOfParent(stageParent), row, row);
    const int childId = m_records[static_cast<std::size_t>(childSlot)].id;
    m_slotOfId.set(childId, childSlot);
    siblings.insert(siblings.begin() + row, childId);
    renumberFrom(siblings, static_cast<std::size_t>(row));
    endInsertRows();
  }
}

void ArticleNodeModel::renameRecords(int id, const std::string& name) {
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    if (m_records[i].id != id || m_row[i] == kRemoved) continue;
    m_records[i].name = name;
    m_folded.replace(i, name);
  }
  const QModelIndex shown = indexOfId(id);
  if (shown.isValid()) emit dataChanged(shown, shown, {Qt::DisplayRole, Qt::EditRole});
}

std::vector<std::pair<int, std::string>> ArticleNodeModel::findArticles(const QString& text) const {
  const QByteArray wanted = text.toUtf8();
  std::vector<std::pair<int, std::string>> hits;
  for (std::size_t i : m_folded.find(std::string_view(wanted.constData(), static_cast<std::size_t>(wanted.size())))) {
    const ArticleNodeRecord& record = m_records[i];
    if (record.type == NODE_LEAF && m_row[i] != kRemoved) hits.emplace_back(record.id, record.name);
  }
  return hits;
}

// ---- The model's answers ----

std::vector<int> ArticleNodeModel::shownSubtreeIds(int id) const {
  if (id == 0 || m_slotOfId.find(id) == kNone) return {};
  std::vector<int> ids{id};
  // `ids` grows while it is walked: each node's children join the end.
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (const std::vector<int>* children = childrenOf(ids[i]))
      ids.insert(ids.end(), children->begin(), children->end());
  return ids;
}

const ArticleNodeRecord* ArticleNodeModel::shownRecord(int id) const {
  const int slot = m_slotOfId.find(id);
  return slot == kNone ? nullptr : &m_records[static_cast<std::size_t>(slot)];
}

QModelIndex ArticleNodeModel::indexOfId(int id) const { return indexOfSlot(m_slotOfId.find(id)); }

QModelIndex ArticleNodeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (parent.isValid() && slotOf(parent) == kNone) return {};
  const std::vector<int>* children = childrenOf(parent.isValid() ? idOf(parent) : 0);
  if (!children || static_cast<std::size_t>(row) >= children->size()) return {};
  return createIndex(row, 0, internalIdOf((*children)[static_cast<std::size_t>(row)]));
}

QModelIndex ArticleNodeModel::parent(const QModelIndex& child) const {
  const int slot = slotOf(child);
  if (slot == kNone) return {};
  return indexOfParent(m_records[static_cast<std::size_t>(slot)].parent_id);
}

int ArticleNodeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  if (parent.isValid() && slotOf(parent) == kNone) return 0;
  const std::vector<int>* children = childrenOf(parent.isValid() ? idOf(parent) : 0);
  return children ? static_cast<int>(children->size()) : 0;
}

int ArticleNodeModel::columnCount(const QModelIndex&) const { return 1; }

bool ArticleNodeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant ArticleNodeModel::data(const QModelIndex& index, int role) const {
  const int slot = slotOf(index);
  if (slot == kNone) return {};
  const ArticleNodeRecord& record = m_records[static_cast<std::size_t>(slot)];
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
  if (role != Qt::EditRole || slotOf(index) == kNone) return false;
  renameRecords(idOf(index), value.toString().toStdString());
  return true;
}

Qt::ItemFlags ArticleNodeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

}  // namespace articles

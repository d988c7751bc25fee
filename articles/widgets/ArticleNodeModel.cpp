#include "articles/widgets/ArticleNodeModel.h"

#include "articles/ArticleTreeModel.h"
#include "platform/UsableProcessors.h"

#include <algorithm>
#include <utility>

namespace articles {

namespace {

quintptr internalIdOf(int id) { return static_cast<quintptr>(static_cast<quint32>(id)); }

}  // namespace

ArticleNodeModel::ArticleNodeModel(IconSource icons, QObject* parent, platform::ThreadStarter threads)
    : QAbstractItemModel(parent), m_icons(std::move(icons)), m_threads(std::move(threads)) {}

// ---- Changes ----

template <class Change>
void ArticleNodeModel::guarded(Change&& change) {
  try {
    change();
  } catch (...) {
    dropAfterFailure();
    throw;
  }
}

void ArticleNodeModel::dropAfterFailure() {
  // Emptied first: the view may read the model as it is told of the end.
  m_tree = ArticleNodeTree();
  m_folded = platform::FoldedTitles();
  const bool reset = m_announced == Announced::kReset;
  endAnnounced();
  if (reset) return;
  // Nothing the view kept of rows inserted, removed or moved is right any more.
  beginResetModel();
  endResetModel();
}

void ArticleNodeModel::endAnnounced() {
  switch (std::exchange(m_announced, Announced::kNothing)) {
    case Announced::kReset:
      endResetModel();
      break;
    case Announced::kInsert:
      endInsertRows();
      break;
    case Announced::kRemove:
      endRemoveRows();
      break;
    case Announced::kMove:
      endMoveRows();
      break;
    case Announced::kNothing:
      break;
  }
}

void ArticleNodeModel::resetRecords(std::vector<ArticleNodeRecord> records) {
  guarded([this, &records] {
    beginResetModel();
    m_announced = Announced::kReset;
    placeRecords(std::move(records));
    endAnnounced();
  });
}

void ArticleNodeModel::placeRecords(std::vector<ArticleNodeRecord> records) {
  // Below this many titles, folding them aside gains nothing.
  constexpr std::size_t kFoldAside = 100000;
  // The titles are folded for Find meanwhile, on other threads: they only read the names, in
  // the buffer that moves into the tree unchanged. The threads are joined before this returns
  // or throws.
  const std::size_t count = records.size();
  const ArticleNodeRecord* stored = records.data();
  // More parts than processors the process may use would only take turns on them, and each
  // part beyond the first is copied once more when the parts join.
  const std::size_t parts = std::min<std::size_t>(platform::FoldedTitles::kMostParts, platform::usableProcessors());
  const auto foldTitles = [this, count, stored, parts] {
    // assign leaves room for the titles a user adds, so an edit never waits for the buffer to move.
    m_folded.assign(
        count, [stored](std::size_t i) { return std::string_view(stored[i].name); }, m_threads, parts);
  };
  platform::WorkerThreads folding(m_threads);
  if (count >= kFoldAside) folding.run(foldTitles);
  m_tree.reset(std::move(records));
  if (count < kFoldAside) foldTitles();
  folding.wait();
}

void ArticleNodeModel::appendRecord(ArticleNodeRecord record) {
  guarded([this, &record] {
    m_folded.append(record.name);
    if (!m_tree.wouldShow(record)) {
      // Not shown (its parent is not, or its id is taken): only the records change.
      m_tree.append(std::move(record));
      return;
    }
    const int row = static_cast<int>(m_tree.childCount(record.parent_id));
    beginInsertRows(indexOfId(record.parent_id), row, row);
    m_announced = Announced::kInsert;
    m_tree.append(std::move(record));
    endAnnounced();
  });
}

void ArticleNodeModel::removeShownRow(int id) {
  const int row = m_tree.rowOf(id);
  beginRemoveRows(indexOfId(m_tree.parentOf(id)), row, row);
  m_announced = Announced::kRemove;
  m_tree.hide(id);
  endAnnounced();
}

void ArticleNodeModel::moveShownRow(int id, int parentId) {
  const int from = m_tree.rowOf(id);
  const int to = m_tree.rowInRecordOrder(id, parentId);
  beginMoveRows(indexOfId(m_tree.parentOf(id)), from, from, indexOfId(parentId), to);
  m_announced = Announced::kMove;
  m_tree.moveTo(id, parentId);
  endAnnounced();
}

void ArticleNodeModel::compactIfDue() {
  const std::vector<char> kept = m_tree.compactIfDue();
  if (!kept.empty()) m_folded.keep(kept);
}

void ArticleNodeModel::removeRecords(const std::vector<int>& ids) {
  guarded([this, &ids] {
    // A subtree listed root first goes in one removal of its root's row.
    for (int id : ids)
      if (m_tree.isShown(id)) removeShownRow(id);
    m_tree.markRemoved(ids);
    compactIfDue();
  });
}

void ArticleNodeModel::removeStageKeepingChildren(int stageId) {
  if (!m_tree.isShown(stageId)) return;
  guarded([this, stageId] {
    const int stageParent = m_tree.parentOf(stageId);
    // The last child first: each leaves the end of the stage's rows, so the ones before keep
    // theirs. Each comes to its place in record order, with what shows below it.
    for (std::size_t count = m_tree.childCount(stageId); count > 0; --count)
      moveShownRow(m_tree.childAt(stageId, count - 1), stageParent);
    removeShownRow(stageId);
    m_tree.markRemoved({stageId});
    compactIfDue();
  });
}

void ArticleNodeModel::renameRecords(int id, const std::string& name) {
  for (std::size_t slot : m_tree.rename(id, name)) m_folded.replace(slot, name);
  const QModelIndex shown = indexOfId(id);
  if (shown.isValid()) emit dataChanged(shown, shown, {Qt::DisplayRole, Qt::EditRole});
}

std::vector<std::pair<int, std::string>> ArticleNodeModel::findArticles(const QString& text) const {
  const QByteArray wanted = text.toUtf8();
  std::vector<std::pair<int, std::string>> hits;
  for (std::size_t slot :
       m_folded.find(std::string_view(wanted.constData(), static_cast<std::size_t>(wanted.size())))) {
    const ArticleNodeRecord& record = m_tree.recordAt(slot);
    if (record.type == NODE_LEAF && !m_tree.isRemovedAt(slot)) hits.emplace_back(record.id, record.name);
  }
  return hits;
}

// ---- The model's answers ----

int ArticleNodeModel::idOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<int>(static_cast<quint32>(index.internalId())) : ArticleNodeTree::kTopLevel;
}

int ArticleNodeModel::shownIdOf(const QModelIndex& index) const {
  const int id = idOf(index);
  return m_tree.isShown(id) ? id : ArticleNodeTree::kTopLevel;
}

QModelIndex ArticleNodeModel::indexOfId(int id) const {
  if (!m_tree.isShown(id)) return {};
  return createIndex(m_tree.rowOf(id), 0, internalIdOf(id));
}

QModelIndex ArticleNodeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const int parentId = idOf(parent);
  if (parent.isValid() && !m_tree.isShown(parentId)) return {};
  if (static_cast<std::size_t>(row) >= m_tree.childCount(parentId)) return {};
  return createIndex(row, 0, internalIdOf(m_tree.childAt(parentId, static_cast<std::size_t>(row))));
}

QModelIndex ArticleNodeModel::parent(const QModelIndex& child) const {
  const int id = shownIdOf(child);
  return id == ArticleNodeTree::kTopLevel ? QModelIndex() : indexOfId(m_tree.parentOf(id));
}

int ArticleNodeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const int parentId = idOf(parent);
  if (parent.isValid() && !m_tree.isShown(parentId)) return 0;
  return static_cast<int>(m_tree.childCount(parentId));
}

int ArticleNodeModel::columnCount(const QModelIndex&) const { return 1; }

bool ArticleNodeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant ArticleNodeModel::data(const QModelIndex& index, int role) const {
  const ArticleNodeRecord* record = index.isValid() ? m_tree.shownRecord(idOf(index)) : nullptr;
  if (!record) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(record->name);
    case Qt::DecorationRole:
      return m_icons ? m_icons(imageForNodeType(record->type), selectedImageForNodeType(record->type)) : QIcon();
    case kNodeIdRole:
      return record->id;
    case kImageRole:
      return imageForNodeType(record->type);
    default:
      return {};
  }
}

bool ArticleNodeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const ArticleNodeRecord* record = index.isValid() ? m_tree.shownRecord(idOf(index)) : nullptr;
  if (role != Qt::EditRole || !record) return false;
  // The pane renames the records as it stores the name; the label editor then sets the
  // same name again, which changes nothing.
  const std::string name = value.toString().toStdString();
  if (name != record->name) renameRecords(record->id, name);
  return true;
}

Qt::ItemFlags ArticleNodeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

}  // namespace articles

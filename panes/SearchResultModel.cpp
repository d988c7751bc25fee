#include "panes/SearchResultModel.h"

#include <algorithm>

namespace panes {

void SearchResultModel::clear() {
  beginResetModel();
  m_results.clear();
  endResetModel();
}

void SearchResultModel::append(std::vector<Result> results) {
  if (results.empty()) return;
  // Room first: once the view is told rows come, nothing may fail before they are there.
  // Grown as the vector grows itself, so that rows appended one by one are not copied each time.
  if (const std::size_t needed = m_results.size() + results.size(); !m_results.empty() && needed > m_results.capacity())
    m_results.reserve(std::max(needed, 2 * m_results.capacity()));
  const int first = static_cast<int>(m_results.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(results.size()) - 1);
  if (m_results.empty()) {
    m_results = std::move(results);
  } else {
    m_results.insert(m_results.end(), std::make_move_iterator(results.begin()), std::make_move_iterator(results.end()));
  }
  endInsertRows();
}

void SearchResultModel::removeIf(const std::function<bool(int nodeId)>& named) {
  const auto gone = [&named](const Result& result) { return named(result.first); };
  const auto first = std::find_if(m_results.begin(), m_results.end(), gone);
  if (first == m_results.end()) return;
  // One reset rather than a removal per row: a large subtree may name most of the rows.
  beginResetModel();
  m_results.erase(std::remove_if(first, m_results.end(), gone), m_results.end());
  endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_results.size());
}

int SearchResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || static_cast<std::size_t>(index.row()) >= m_results.size())
    return {};
  return QString::fromStdString(m_results[static_cast<std::size_t>(index.row())].second);
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section != 0) return {};
  if (role == Qt::DisplayRole) return QStringLiteral("Titles");
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

}  // namespace panes

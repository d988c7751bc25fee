#pragma once
// The rows of the "Search Result" pane as a model over the results themselves: one column of
// titles, nothing made per row.

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace panes {

class SearchResultModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using Result = std::pair<int, std::string>;  // node id, title

  explicit SearchResultModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void clear();
  // Appends the rows in one insertion.
  void append(std::vector<Result> results);
  // Removes every row whose node id the predicate names; the others keep their order.
  void removeIf(const std::function<bool(int nodeId)>& named);
  const std::vector<Result>& results() const { return m_results; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<Result> m_results;
};

}  // namespace panes

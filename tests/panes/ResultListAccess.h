#pragma once
// How the tests find the rows of the "Search Result" pane: a handle on its list that answers
// the questions the tests ask of a table (rows, cells, header, a double click on a cell),
// over the pane's model and view.

#include "panes/CSearchResultView.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace qvtest {

class ResultCell {
 public:
  explicit ResultCell(const QModelIndex& index) : m_index(index), m_text(index.data()) {}
  ResultCell(QVariant text, QVariant alignment) : m_text(std::move(text)), m_alignment(std::move(alignment)) {}
  QModelIndex index() const { return m_index; }
  const ResultCell* operator->() const { return this; }
  QString text() const { return m_text.toString(); }
  Qt::Alignment textAlignment() const { return Qt::Alignment(m_alignment.toInt()); }

 private:
  QModelIndex m_index;
  QVariant m_text, m_alignment;
};

class ResultList {
 public:
  explicit ResultList(QTableView* view) : m_view(view) {}
  explicit ResultList(const CSearchResultView* results) : m_view(results->List()) {}
  const ResultList* operator->() const { return this; }
  operator QWidget*() const { return m_view; }
  QTableView* view() const { return m_view; }

  int rowCount() const { return m_view->model()->rowCount(); }
  int columnCount() const { return m_view->model()->columnCount(); }
  QModelIndex index(int row, int column = 0) const { return m_view->model()->index(row, column); }
  ResultCell item(int row, int column) const { return ResultCell(index(row, column)); }
  ResultCell horizontalHeaderItem(int column) const {
    return ResultCell(m_view->model()->headerData(column, Qt::Horizontal),
                      m_view->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole));
  }
  QRect visualItemRect(const ResultCell& cell) const { return m_view->visualRect(cell.index()); }
  // What a double click on the cell reports.
  void cellDoubleClicked(int row, int column) const { emit m_view->doubleClicked(index(row, column)); }

  void selectRow(int row) const { m_view->selectRow(row); }
  void clearSelection() const { m_view->clearSelection(); }
  void setSelectionMode(QAbstractItemView::SelectionMode mode) const { m_view->setSelectionMode(mode); }
  void setFocus() const { m_view->setFocus(); }
  QWidget* viewport() const { return m_view->viewport(); }
  QHeaderView* verticalHeader() const { return m_view->verticalHeader(); }
  int columnWidth(int column) const { return m_view->columnWidth(column); }
  bool showGrid() const { return m_view->showGrid(); }
  QAbstractItemView::SelectionBehavior selectionBehavior() const { return m_view->selectionBehavior(); }
  QAbstractItemView::EditTriggers editTriggers() const { return m_view->editTriggers(); }

 private:
  QTableView* m_view;
};

}  // namespace qvtest

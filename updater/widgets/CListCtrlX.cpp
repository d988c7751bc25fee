/*
 * Draws a progress bar in the cells of a tree widget that serves as a flat list. SetColumnType
 * gives a column the delegate, SetItemProgress stores a position in the row under kProgressRole,
 * and the delegate's paint reads it back through the model index. The position therefore lives in
 * the items and goes away with them when the rows are cleared.
 */
#include "updater/widgets/CListCtrlX.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kMostBarWidth = 100;

class ProgressDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionProgressBar bar;
    bar.rect = option.rect;
    bar.rect.setWidth(std::min(option.rect.width(), kMostBarWidth));
    bar.minimum = 0;
    bar.maximum = 100;
    // A cell that was never given a position yields an invalid variant, which toInt turns into 0,
    // an empty bar.
    bar.progress = index.data(CListCtrlX::kProgressRole).toInt();
    bar.textVisible = false;
    bar.state = option.state | QStyle::State_Horizontal;
    bar.palette = option.palette;
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, view);
  }
};

}  // namespace

CListCtrlX::CListCtrlX(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CListCtrlX::SetColumnType(int column, int type) {
  m_columnTypes[column] = type;
  if (type == kProgressColumn) {
    setItemDelegateForColumn(column, new ProgressDelegate(this));
  } else {
    // A null delegate gives the column back to the view's ordinary drawing.
    setItemDelegateForColumn(column, nullptr);
  }
}

int CListCtrlX::GetColumnType(int column) const {
  const auto found = m_columnTypes.find(column);
  return found == m_columnTypes.end() ? 0 : found->second;
}

bool CListCtrlX::SetItemProgress(int row, int, int position) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return true;  // nothing to show it on
  // 130 is kept as 100 and -5 as 0, matching the bar's fixed range.
  const int clamped = std::clamp(position, 0, 100);
  // Kept in every cell of the row, so whichever column shows the bar repaints.
  for (int column = 0; column < std::max(1, columnCount()); ++column) item->setData(column, kProgressRole, clamped);
  return true;
}

int CListCtrlX::GetItemProgress(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->data(0, kProgressRole).toInt() : 0;
}

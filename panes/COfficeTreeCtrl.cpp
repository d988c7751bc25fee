#include "panes/COfficeTreeCtrl.h"

#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

// Writes an edited label only when the tree's commit hook agrees. Overriding setModelData is
// the one place where an edit can still be refused: itemChanged arrives after the text is
// already in the item.
class OfficeTreeLabelDelegate : public QStyledItemDelegate {
 public:
  explicit OfficeTreeLabelDelegate(COfficeTreeCtrl* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    m_tree->m_labelEditor = editor;
    return editor;
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (m_tree->m_commitHook) {
      const QString text = editor->property("text").toString();
      if (!m_tree->m_commitHook(m_tree->itemFromIndex(index), text)) return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  COfficeTreeCtrl* m_tree;
};

COfficeTreeCtrl::COfficeTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setExpandsOnDoubleClick(true);
  setUniformRowHeights(true);
  setItemDelegate(new OfficeTreeLabelDelegate(this));
}

void COfficeTreeCtrl::SetLabelCommitHook(LabelCommitHook hook) { m_commitHook = std::move(hook); }

bool COfficeTreeCtrl::IsEditingLabel() const { return state() == QAbstractItemView::EditingState; }

void COfficeTreeCtrl::EditLabel(QTreeWidgetItem* item) {
  QWidget* open = IsEditingLabel() ? m_labelEditor.data() : nullptr;
  if (open && open != indexWidget(indexFromItem(item))) {
    commitData(open);
    closeEditor(open, QAbstractItemDelegate::NoHint);
  }
  editItem(item);
}

void COfficeTreeCtrl::focusInEvent(QFocusEvent* event) {
  // The view makes the first item current when it gains the focus without a current item;
  // here the focus alone chooses nothing.
  const bool hadCurrent = currentIndex().isValid();
  QTreeWidget::focusInEvent(event);
  if (!hadCurrent && currentIndex().isValid())
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

/*
 * Remembers the label editor it creates and asks the commit hook before an edit reaches the model.
 */
#include "panes/OfficeTreeLabelDelegate.h"

namespace panes {

QWidget* OfficeTreeLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  m_labelEditor = editor;
  return editor;
}

void OfficeTreeLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  // Without a hook each edit is written; a refusal returns before the model is touched.
  if (m_commitHook && !m_commitHook(index, editor->property("text").toString())) return;
  QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace panes

/*
 * Adapts the shared tree behaviour to QTreeWidget by turning model indexes into items.
 */
#include "panes/COfficeTreeCtrl.h"

#include <QMouseEvent>

COfficeTreeCtrl::COfficeTreeCtrl(QWidget* parent) : panes::OfficeTreeBehaviour<QTreeWidget>(parent) {
  setColumnCount(1);
}

void COfficeTreeCtrl::SetLabelCommitHook(LabelCommitHook hook) {
  // An empty hook is passed on as empty: wrapped in the lambda it would look set and throw when
  // called.
  if (!hook) {
    LabelDelegate().SetCommitHook({});
    return;
  }
  LabelDelegate().SetCommitHook([this, hook = std::move(hook)](const QModelIndex& index, const QString& text) {
    return hook(itemFromIndex(index), text);
  });
}

void COfficeTreeCtrl::mousePressEvent(QMouseEvent* event) {
  if (m_keepCurrentOnRightPress && event->button() == Qt::RightButton) {
    // Skipping the base handler keeps the selection unchanged.
    event->accept();
    return;
  }
  panes::OfficeTreeBehaviour<QTreeWidget>::mousePressEvent(event);
}

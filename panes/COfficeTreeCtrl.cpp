#include "panes/COfficeTreeCtrl.h"

COfficeTreeCtrl::COfficeTreeCtrl(QWidget* parent) : panes::OfficeTreeBehaviour<QTreeWidget>(parent) {
  setColumnCount(1);
}

void COfficeTreeCtrl::SetLabelCommitHook(LabelCommitHook hook) {
  if (!hook) {
    LabelDelegate().SetCommitHook({});
    return;
  }
  LabelDelegate().SetCommitHook([this, hook = std::move(hook)](const QModelIndex& index, const QString& text) {
    return hook(itemFromIndex(index), text);
  });
}

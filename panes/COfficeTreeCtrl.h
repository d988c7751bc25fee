#pragma once
// The tree control of a pane that keeps one widget item per node (the book tree, filled one
// level at a time), with the look and edit rules every tree control shares
// (panes/OfficeTreeBehaviour.h).

#include "panes/OfficeTreeBehaviour.h"

#include <QTreeWidget>

#include <functional>

class COfficeTreeCtrl : public panes::OfficeTreeBehaviour<QTreeWidget> {
  Q_OBJECT
 public:
  // Called with the item and the new text when an edit is committed (Enter or a focus change;
  // Escape cancels without a call). True keeps the new text, false the old.
  using LabelCommitHook = std::function<bool(QTreeWidgetItem* item, const QString& text)>;

  explicit COfficeTreeCtrl(QWidget* parent = nullptr);

  void SetLabelCommitHook(LabelCommitHook hook);
  // Opens the label editor on the item (see EditLabelAt).
  void EditLabel(QTreeWidgetItem* item) { EditLabelAt(indexFromItem(item)); }
  // When set, a right-button press leaves the current item as it is (the context menu still
  // comes), for a pane whose menu is about the item selected before the click.
  void SetKeepCurrentOnRightPress(bool keep) { m_keepCurrentOnRightPress = keep; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool m_keepCurrentOnRightPress = false;
};

#pragma once
// The tree control of both tree panes: one column, no header, a sunken frame, labels that
// are edited in place. A double click is left to the pane (it opens leaves and expands
// stages), so editing starts only by the edit key (F2), by a click on the current item or by
// the pane's own editItem() call.
//
// The pane decides whether a finished label edit is kept: the commit hook answers false to
// leave the item's old text in place (the edit is then never written to the item).
//
// The current item is the pane's selected item, the target of its commands, so only the user
// (click, keys) or the pane makes an item current: gaining the focus, as when a label edit
// ends, leaves a tree without a current item without one.

#include <QPointer>
#include <QTreeWidget>

#include <functional>

class COfficeTreeCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  // Called with the item and the new text when an edit is committed (Enter or a focus change;
  // Escape cancels without a call). True keeps the new text, false the old.
  using LabelCommitHook = std::function<bool(QTreeWidgetItem* item, const QString& text)>;

  explicit COfficeTreeCtrl(QWidget* parent = nullptr);

  void SetLabelCommitHook(LabelCommitHook hook);
  // True while a label editor is open on some item.
  bool IsEditingLabel() const;
  // Opens the label editor on the item. A label still being edited on another item is
  // committed first, as a click elsewhere would commit it: the view opens no editor
  // while another one is open.
  void EditLabel(QTreeWidgetItem* item);

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  LabelCommitHook m_commitHook;
  QPointer<QWidget> m_labelEditor;
  friend class OfficeTreeLabelDelegate;
};

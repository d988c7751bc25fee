#pragma once
// The look and edit rules both tree controls share, over any tree view: one column, no
// header, a sunken frame, labels edited in place. A double click is left to the pane (it
// opens leaves and expands stages), so editing starts only by the edit key (F2), by a click
// on the current item or by the pane's own call.
//
// The pane decides whether a finished label edit is kept (the delegate's commit hook).
//
// The current item is the pane's selected item, the target of its commands, so only the user
// (click, keys) or the pane makes an item current: gaining the focus, as when a label edit
// ends, leaves a tree without a current item without one.

#include "panes/OfficeTreeLabelDelegate.h"

#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QTreeView>

namespace panes {

// Ends a label edit from outside the view: what runs a command closes the editor first.
class LabelEditing {
 public:
  virtual ~LabelEditing() = default;
  // Commits and closes an open label editor (the commit hook decides what is kept), unless
  // it is open on `keep`; nothing when none is open.
  virtual void EndLabelEditExcept(const QModelIndex& keep) = 0;
};

template <class View>
class OfficeTreeBehaviour : public View, public LabelEditing {
 public:
  explicit OfficeTreeBehaviour(QWidget* parent) : View(parent), m_delegate(new OfficeTreeLabelDelegate(this)) {
    this->setHeaderHidden(true);
    this->setRootIsDecorated(true);
    this->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    this->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    this->setExpandsOnDoubleClick(true);
    this->setUniformRowHeights(true);
    this->setItemDelegate(m_delegate);
  }

  // True while a label editor is open on some node.
  bool IsEditingLabel() const { return this->state() == QAbstractItemView::EditingState; }

  // Opens the label editor on the node. A label still being edited on another node is
  // committed first, as a click elsewhere would commit it: the view opens no editor
  // while another one is open.
  void EditLabelAt(const QModelIndex& index) {
    EndLabelEditExcept(index);
    this->edit(index);
  }

  void EndLabelEditExcept(const QModelIndex& keep) override {
    QWidget* open = IsEditingLabel() ? m_delegate->LabelEditor() : nullptr;
    if (!open || (keep.isValid() && open == this->indexWidget(keep))) return;
    this->commitData(open);
    this->closeEditor(open, QAbstractItemDelegate::NoHint);
  }

 protected:
  OfficeTreeLabelDelegate& LabelDelegate() const { return *m_delegate; }

  void focusInEvent(QFocusEvent* event) override {
    // The view makes the first item current when it gains the focus without a current
    // item; here the focus alone chooses nothing.
    const bool hadCurrent = this->currentIndex().isValid();
    View::focusInEvent(event);
    if (!hadCurrent && this->currentIndex().isValid())
      this->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  }

 private:
  OfficeTreeLabelDelegate* m_delegate;
};

// The tree control over a model (the article tree's records).
class OfficeTreeView : public OfficeTreeBehaviour<QTreeView> {
 public:
  explicit OfficeTreeView(QWidget* parent = nullptr) : OfficeTreeBehaviour<QTreeView>(parent) {}
  void SetLabelCommitHook(OfficeTreeLabelDelegate::CommitHook hook) { LabelDelegate().SetCommitHook(std::move(hook)); }
};

}  // namespace panes

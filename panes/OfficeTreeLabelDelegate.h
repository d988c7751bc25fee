#pragma once
// The label editing rule of the tree controls: an edited label is written only when the
// commit hook agrees. Overriding setModelData is the one place where an edit can still be
// refused: a change signal arrives after the text is already in the model.

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

namespace panes {

class OfficeTreeLabelDelegate : public QStyledItemDelegate {
 public:
  // True keeps the new text, false the old.
  using CommitHook = std::function<bool(const QModelIndex& index, const QString& text)>;

  explicit OfficeTreeLabelDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  void SetCommitHook(CommitHook hook) { m_commitHook = std::move(hook); }
  // The editor opened last, while it exists.
  QWidget* LabelEditor() const { return m_labelEditor.data(); }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  CommitHook m_commitHook;
  mutable QPointer<QWidget> m_labelEditor;
};

}  // namespace panes

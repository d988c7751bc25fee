#pragma once
// How the article pane's tests find the nodes of its tree: a node handle and a tree handle
// that answer the questions the tests ask of a tree (text, id, image, parent, expanded,
// current), over the pane's model and view.

#include "articles/widgets/ArticleNodeModel.h"
#include "panes/OfficeTreeBehaviour.h"

#include <QIcon>
#include <QPersistentModelIndex>

#include <cstddef>

namespace articletest {

class Node {
 public:
  Node() = default;
  Node(std::nullptr_t) {}
  Node(const QModelIndex& index, QTreeView* view) : m_index(index), m_view(view) {}

  const Node* operator->() const { return this; }
  operator QModelIndex() const { return m_index; }
  QModelIndex index() const { return m_index; }

  QString text(int) const { return m_index.data().toString(); }
  QVariant data(int, int role) const { return m_index.data(role); }
  QIcon icon(int) const { return qvariant_cast<QIcon>(m_index.data(Qt::DecorationRole)); }
  Node parent() const { return Node(m_index.parent(), m_view); }
  int childCount() const { return m_index.model() ? m_index.model()->rowCount(m_index) : 0; }
  Node child(int row) const { return Node(m_index.model()->index(row, 0, m_index), m_view); }
  bool isExpanded() const { return m_view && m_view->isExpanded(m_index); }
  void setExpanded(bool expanded) const { m_view->setExpanded(m_index, expanded); }

  bool operator==(const Node& other) const { return QModelIndex(m_index) == QModelIndex(other.m_index); }
  bool operator!=(const Node& other) const { return !(*this == other); }
  bool operator==(std::nullptr_t) const { return !m_index.isValid(); }
  bool operator!=(std::nullptr_t) const { return m_index.isValid(); }

 private:
  QPersistentModelIndex m_index;
  QTreeView* m_view = nullptr;
};

class Tree {
 public:
  explicit Tree(panes::OfficeTreeView* view) : m_view(view) {}
  const Tree* operator->() const { return this; }
  panes::OfficeTreeView* view() const { return m_view; }
  // The tree control itself, for the keyboard and the focus.
  operator QWidget*() const { return m_view; }
  void setFocus(Qt::FocusReason reason = Qt::OtherFocusReason) const { m_view->setFocus(reason); }
  bool hasFocus() const { return m_view->hasFocus(); }

  int topLevelItemCount() const { return m_view->model()->rowCount(); }
  Node topLevelItem(int row) const { return Node(m_view->model()->index(row, 0), m_view); }
  Node currentItem() const { return Node(m_view->currentIndex(), m_view); }
  void setCurrentItem(const Node& node) const { m_view->setCurrentIndex(node.index()); }
  // The first node, depth first, with exactly this text; a null node when none has it.
  Node find(const QString& text) const {
    const QModelIndexList found = m_view->model()->match(m_view->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                         Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
    return found.isEmpty() ? Node() : Node(found.front(), m_view);
  }

 private:
  panes::OfficeTreeView* m_view;
};

}  // namespace articletest

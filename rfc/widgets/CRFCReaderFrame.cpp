#include "rfc/widgets/CRFCReaderFrame.h"

#include "framework/Document.h"
#include "rfc/widgets/CRFCReaderView.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QTreeWidget>

namespace {

constexpr int kPaneWidth = 200;

QTreeWidget* newIndexTree(const QString& name, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(name);
  tree->setColumnCount(1);
  tree->setHeaderHidden(true);
  tree->setRootIsDecorated(true);
  return tree;
}

QDockWidget* newPane(const QString& caption, QWidget* contents, QMainWindow* owner) {
  auto* pane = new QDockWidget(caption, owner);
  pane->setObjectName(caption);
  pane->setWidget(contents);
  owner->addDockWidget(Qt::RightDockWidgetArea, pane);
  return pane;
}

// The entry the user chose: the tree's selected one. The tree's current entry is no
// choice: a tree that gets the focus without one makes its first entry current, and a
// new window hands the focus to its trees as it shows.
QTreeWidgetItem* chosenEntry(const QTreeWidget* tree) {
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

// A selected entry's data is its index; negative data means no entry.
int indexOf(const QTreeWidgetItem* item) {
  if (item == nullptr) return -1;
  bool ok = false;
  const int index = item->data(0, Qt::UserRole).toInt(&ok);
  return ok ? index : -1;
}

}  // namespace

CRFCReaderFrame::CRFCReaderFrame(QWidget* parent)
    : framework::ChildFrame(parent),
      m_client(new QMainWindow(this)),
      m_sectionTree(newIndexTree(QStringLiteral("sectionTree"), m_client)),
      m_pageTree(newIndexTree(QStringLiteral("pageTree"), m_client)),
      m_sectionDock(newPane(QStringLiteral("Section"), m_sectionTree, m_client)),
      m_pageDock(newPane(QStringLiteral("Page"), m_pageTree, m_client)) {
  m_client->setWindowFlags(Qt::Widget);
  m_client->tabifyDockWidget(m_sectionDock, m_pageDock);
  m_sectionDock->raise();
  m_client->resizeDocks({m_sectionDock, m_pageDock}, {kPaneWidth, kPaneWidth}, Qt::Horizontal);
  connect(m_sectionTree, &QTreeWidget::itemSelectionChanged, this,
          [this] { OnSectionSelChanged(chosenEntry(m_sectionTree)); });
  connect(m_pageTree, &QTreeWidget::itemSelectionChanged, this, [this] { OnPageSelChanged(chosenEntry(m_pageTree)); });
}

void CRFCReaderFrame::createClient(framework::View* view) {
  m_client->setCentralWidget(view);
  setWidget(m_client);
}

CRFCReaderView* CRFCReaderFrame::readerView() const { return qobject_cast<CRFCReaderView*>(activeView()); }

void CRFCReaderFrame::OnSectionSelChanged(QTreeWidgetItem* item) {
  const int index = indexOf(item);
  if (index < 0) return;
  if (CRFCReaderView* view = readerView()) view->GoToSection(index);
}

void CRFCReaderFrame::OnPageSelChanged(QTreeWidgetItem* item) {
  const int index = indexOf(item);
  if (index < 0) return;
  if (CRFCReaderView* view = readerView()) view->GoToPage(index);
}

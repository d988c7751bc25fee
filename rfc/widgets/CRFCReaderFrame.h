#pragma once
// The child window of an RFC reader: the text view beside two docked index trees,
// "Section" in front of "Page", on the right. Choosing an entry scrolls the view to it.

#include "framework/ChildFrame.h"

class CRFCReaderView;
class QDockWidget;
class QMainWindow;
class QTreeWidget;
class QTreeWidgetItem;

class CRFCReaderFrame : public framework::ChildFrame {
  Q_OBJECT

 public:
  explicit CRFCReaderFrame(QWidget* parent = nullptr);

  void createClient(framework::View* view) override;

  QTreeWidget* sectionTree() const { return m_sectionTree; }
  QTreeWidget* pageTree() const { return m_pageTree; }
  QDockWidget* sectionDock() const { return m_sectionDock; }
  QDockWidget* pageDock() const { return m_pageDock; }
  CRFCReaderView* readerView() const;

 private:
  void OnSectionSelChanged(QTreeWidgetItem* item);
  void OnPageSelChanged(QTreeWidgetItem* item);

  QMainWindow* m_client;
  QTreeWidget* m_sectionTree;
  QTreeWidget* m_pageTree;
  QDockWidget* m_sectionDock;
  QDockWidget* m_pageDock;
};

#pragma once
// The main frame's docking panes: "Articles" and "Books" tabbed on the left (Articles in
// front), "Search Result" at the bottom. A pane's window is made the first time the pane
// shows. Each pane's caption carries its menu (Floating / Dockable / Auto Hide), an Auto
// Hide pin and a close button.
//
// Floating makes a pane floating-only until Dockable is chosen. Auto Hide collapses a
// pane to a button on the frame's edge; the button slides the pane out beside that edge
// (and in again), and Auto Hide once more docks it where it was.

#include <QDockWidget>
#include <QObject>

#include <functional>
#include <map>

class QMainWindow;
class QToolBar;
class QToolButton;

namespace app {

class PaneDock : public QDockWidget {
  Q_OBJECT

 public:
  using WidgetFactory = std::function<QWidget*()>;

  PaneDock(int paneId, const QString& title, WidgetFactory factory, QWidget* parent);

  int paneId() const { return m_paneId; }
  // Whether the pane's window has been made.
  bool hasPaneWindow() const { return m_created; }
  // The pane's window, made now when the pane has not shown yet (null when its factory
  // makes none).
  QWidget* paneWindow();

  bool isFloatingOnly() const { return m_floatingOnly; }
  void setFloatingOnly(bool floatingOnly);
  bool isAutoHidden() const { return m_autoHidden; }

 signals:
  void autoHideRequested(app::PaneDock* pane);

 private:
  friend class DockingPanes;
  void createPaneWindow();
  // Widens the pane, docked beside the documents, to the width its window asks for.
  void fitWidthToWindow();

  int m_paneId;
  WidgetFactory m_factory;
  bool m_created = false;
  bool m_floatingOnly = false;
  bool m_autoHidden = false;
  Qt::DockWidgetArea m_dockedArea = Qt::LeftDockWidgetArea;
  QToolButton* m_edgeButton = nullptr;
};

class DockingPanes : public QObject {
  Q_OBJECT

 public:
  // Makes the three panes on the frame; `factory` makes the window of a pane id.
  DockingPanes(QMainWindow& frame, std::function<QWidget*(int paneId)> factory);

  PaneDock* pane(int paneId) const;

  // The pane menu at a global position, run through framework::PopupMenus.
  void showPaneMenu(PaneDock* pane, const QPoint& globalPosition);
  void makeFloatingOnly(PaneDock* pane);
  void makeDockable(PaneDock* pane);
  void toggleAutoHide(PaneDock* pane);
  // Slides an auto-hidden pane out beside its edge, or in again.
  void toggleSlideOut(PaneDock* pane);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PaneDock* addPane(int paneId, Qt::DockWidgetArea area, const std::function<QWidget*(int)>& factory);
  void collapse(PaneDock* pane);
  void restore(PaneDock* pane);
  QToolBar* edgeBar(Qt::DockWidgetArea area);

  QMainWindow& m_frame;
  std::map<int, PaneDock*> m_panes;
  std::map<Qt::DockWidgetArea, QToolBar*> m_edgeBars;
};

}  // namespace app

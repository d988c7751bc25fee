#pragma once
// The main window: menu bar (menu 130), the "Standard" and "Format" toolbars, the status
// bar with the lock-key indicators, the tabbed MDI area and the three docking panes.
// It answers Help Content, Customize, Open RFC (handed to its rfc::OpenRfcCommand, which
// also receives the fetched file), the toolbar and status-bar toggles and Exit.

#include "framework/MdiFrame.h"

#include <memory>

class QToolBar;

namespace app {
class DockingPanes;
class LockKeyIndicators;
class MdiTabMouse;
}  // namespace app

namespace rfc {
class OpenRfcCommand;
}

class CMainFrame : public framework::MdiFrame {
  Q_OBJECT

 public:
  CMainFrame();
  ~CMainFrame() override;

  // Builds the command bars, status bar, panes and tabs of the frame resource.
  bool LoadFrame(int resourceId);

  app::DockingPanes& panes() const { return *m_panes; }
  // The window of a pane, null until the pane has first shown.
  QWidget* paneWidget(int paneId) const;
  QToolBar* standardToolBar() const { return m_standardBar; }
  QToolBar* formatToolBar() const { return m_formatBar; }
  // The Open RFC button of "Standard": hidden; the customize dialog can show it.
  QAction* openRfcButton() const { return m_openRfcButton; }
  app::LockKeyIndicators& lockKeys() const { return *m_lockKeys; }

  // The receiver of res::WM_OPEN_RFC_FILE for the fetches it starts.
  rfc::OpenRfcCommand& openRfcCommand() const { return *m_pRfcDownload; }
  void setOpenRfcCommand(std::unique_ptr<rfc::OpenRfcCommand> command);

  void OnCustomize();
  void OnHelpContent();

 protected:
  QMenu* createPopupMenu() override;

 private:
  void createStatusBar();
  void createCommandBars();
  void createToolbarsMenu();
  void applyAccelerators(int tableId);
  void HideOpenRfcButton();
  void registerCommands();

  // Deleted first when the frame goes (it may hold a download in progress).
  std::unique_ptr<rfc::OpenRfcCommand> m_pRfcDownload;
  app::DockingPanes* m_panes = nullptr;
  app::LockKeyIndicators* m_lockKeys = nullptr;
  app::MdiTabMouse* m_tabMouse = nullptr;
  QToolBar* m_standardBar = nullptr;
  QToolBar* m_formatBar = nullptr;
  QAction* m_openRfcButton = nullptr;
};

#include "app/CMainFrame.h"

#include "app/CQuirevaultApp.h"
#include "app/CommandIcons.h"
#include "app/CustomizeDialog.h"
#include "app/DockingPanes.h"
#include "app/LockKeyIndicators.h"
#include "app/MdiTabMouse.h"
#include "app/PaneWidgets.h"
#include "app/ProgramImages.h"
#include "framework/CommandActions.h"
#include "framework/FontPreload.h"
#include "framework/RestingStatus.h"
#include "framework/Strings.h"
#include "platform/DesktopServices.h"
#include "platform/ProgramPaths.h"
#include "resources/Menus.h"
#include "resources/ResourceIds.h"
#include "rfc/widgets/OpenRfcCommand.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include <system_error>

namespace {

// Passed to OpenRfcCommand as a function, so the template is looked up at the time of the call.
// The result is null without a CQuirevaultApp or before the template is registered.
framework::DocumentTemplate* rfcReaderTemplate() {
  CQuirevaultApp* application = CQuirevaultApp::instance();
  return application != nullptr ? application->m_pRfcReaderTemplate : nullptr;
}

}  // namespace

CMainFrame::CMainFrame() : m_pRfcDownload(std::make_unique<rfc::OpenRfcCommand>(&rfcReaderTemplate)) {
  // Closing the window deletes it, so the frame has to be created with new. CQuirevaultApp holds
  // it in a QPointer, which turns null by itself.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("MainFrame"));
}

// Being the first member declared, it would otherwise be destroyed last; the reset ends it while
// the other members still exist.
CMainFrame::~CMainFrame() { m_pRfcDownload.reset(); }

bool CMainFrame::LoadFrame(int resourceId) {
  setBaseTitle(framework::loadString(resourceId));
  setWindowIcon(app::programIcon());
  createCommandBars();
  // The bars are made before any text is measured; the status bar is the first to measure.
  framework::awaitFontConfiguration();
  createStatusBar();
  m_panes = new app::DockingPanes(*this, [this](int paneId) { return app::createPaneWidget(*this, paneId); });
  m_tabMouse = new app::MdiTabMouse(*this);
  // Needs the "Standard" bar and the icon of the real action, both made by createCommandBars().
  HideOpenRfcButton();
  registerCommands();
  updateCommandStates();
  return true;
}

void CMainFrame::createStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  m_lockKeys = new app::LockKeyIndicators(*bar);
  framework::RestingStatus::of(*bar).setIdleText(framework::loadString(res::AFX_IDS_IDLEMESSAGE));
}

void CMainFrame::createCommandBars() {
  buildMenuBar(res::menu(res::IDR_QUIREVAULT_TYPE));
  m_standardBar = buildToolBar(res::toolbar(res::IDR_MAINFRAME));
  m_formatBar = buildToolBar(res::toolbar(res::IDR_FORMAT_TOOLBAR));
  // Makes the actions of commands on no bar (New, Open) too.
  commands().applyAccelerators(res::accelerators(res::IDR_MAINFRAME));
  createToolbarsMenu();
  // Runs after the accelerators, so that the actions they added get their icons too.
  for (const auto& [commandId, action] : commandActions()) action->setIcon(app::commandIcon(commandId));
}

void CMainFrame::createToolbarsMenu() {
  auto* menu = new QMenu(this);
  // Refilled at each opening, so it follows the bars and panes that exist at that moment. clear()
  // deletes only the separators the menu owns; the shared actions are just taken out.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    // The list's own separators go with the list: this menu makes its own.
    QMenu* list = createPopupMenu();
    for (QAction* action : list->actions()) {
      if (action->isSeparator()) {
        menu->addSeparator();
      } else {
        menu->addAction(action);
      }
    }
    list->deleteLater();
  });
  commandAction(res::ID_VIEW_TOOLBAR)->setMenu(menu);
}

QMenu* CMainFrame::createPopupMenu() {
  QMenu* menu = QMainWindow::createPopupMenu();
  // QMainWindow returns null when there is no toolbar or dock widget to list; Customize must still
  // be offered then. The caller owns the returned menu.
  if (menu == nullptr) menu = new QMenu(this);
  menu->addSeparator();
  QAction* customize = commandAction(res::ID_CUSTOMIZE);
  customize->setText(tr("&Customize..."));
  menu->addAction(customize);
  return menu;
}

void CMainFrame::HideOpenRfcButton() {
  // A hidden action loses its shortcut, so the button is a hidden stand-in and the
  // frame's own action keeps Ctrl+Alt+R.
  QAction* real = commandAction(res::ID_OPEN_RFC);
  m_openRfcButton = framework::makeCommandAction(res::ID_OPEN_RFC, m_standardBar);
  m_openRfcButton->setIcon(real->icon());
  connect(m_openRfcButton, &QAction::triggered, this, [this] { routeCommand(res::ID_OPEN_RFC); });
  // Inserting before the real action and only then removing it keeps the button's place on the
  // bar.
  m_standardBar->insertAction(real, m_openRfcButton);
  m_standardBar->removeAction(real);
  m_openRfcButton->setVisible(false);
}

void CMainFrame::registerCommands() {
  onCommand(res::ID_OPEN_RFC, [this] { m_pRfcDownload->OnOpenRfc(this); });
  onCommand(res::ID_HELP_CONTENT, [this] { OnHelpContent(); });
  onCommand(res::ID_CUSTOMIZE, [this] { OnCustomize(); });
  onCommand(res::ID_APP_EXIT, [this] { close(); });
  onUpdate(res::ID_VIEW_TOOLBAR, [](framework::CommandUpdate& update) { update.setEnabled(true); });
  onCommand(res::ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
  // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while the
  // frame is not yet shown, as during the update in LoadFrame().
  onUpdate(res::ID_VIEW_STATUS_BAR,
           [this](framework::CommandUpdate& update) { update.setChecked(!statusBar()->isHidden()); });
}

// Destroys the previous command. The Open RFC handler reads the member at each call, so the new
// one takes effect at once; it must not be null, because the handler does not check.
void CMainFrame::setOpenRfcCommand(std::unique_ptr<rfc::OpenRfcCommand> command) {
  m_pRfcDownload = std::move(command);
}

QWidget* CMainFrame::paneWidget(int paneId) const {
  app::PaneDock* pane = m_panes->pane(paneId);
  return pane != nullptr ? pane->widget() : nullptr;
}

void CMainFrame::OnHelpContent() {
  CQuirevaultApp* application = CQuirevaultApp::instance();
  const std::filesystem::path folder =
      application != nullptr ? application->programFolder() : platform::programFolder();
  const std::filesystem::path help = folder / "help.chm";
  std::error_code ec;
  // The error_code overload does not throw; a folder that cannot be read counts as a missing file.
  if (!std::filesystem::exists(help, ec)) return;
  platform::openWithDesktop(help.string(), ec);  // no viewer: nothing, as for a missing file
}

void CMainFrame::OnCustomize() {
  app::CustomizeDialog dialog(*this);
  dialog.exec();
}

/*
 * Builds the frame's dock widgets and moves each one between docked, floating and collapsed. The
 * caption's pin and the pane menu lead to toggleAutoHide, which collapses or restores the pane,
 * while the event filter opens the menu and slides a pane in again when it loses activation. The
 * state is kept in the pane itself: m_autoHidden, m_floatingOnly, m_dockedArea and m_edgeButton.
 * collapse records m_dockedArea before it asks for an edge bar, because restore later finds the
 * same bar, and the button on it, through that area.
 */
#include "app/DockingPanes.h"

#include "app/CommandIcons.h"
#include "framework/CommandActions.h"
#include "framework/PopupMenus.h"
#include "framework/Strings.h"
#include "resources/Menus.h"
#include "resources/ResourceIds.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace app {

namespace {

// The caption of a pane: its title, the Auto Hide pin and the close button. Its context
// menu is the pane menu, docked or floating.
class PaneCaption : public QWidget {
 public:
  // The title is copied into the label once, so a later change of the pane's window title does not
  // reach the caption. The label's stretch of 1 pushes both buttons to the right end.
  explicit PaneCaption(PaneDock* pane) : QWidget(pane) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    layout->setSpacing(2);
    auto* title = new QLabel(pane->windowTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title, 1);
    layout->addWidget(makeButton("pane-auto-hide", tr("Auto Hide"), [pane] { emit pane->autoHideRequested(pane); }));
    layout->addWidget(makeButton("pane-close", tr("Close"), [pane] { pane->close(); }));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
  }

 private:
  QToolButton* makeButton(const char* iconName, const QString& tip, std::function<void()> action) {
    auto* button = new QToolButton(this);
    button->setIcon(paneCaptionIcon(iconName));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(12, 12));
    connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
  }
};

// Maps a dock area to the tool bar area on the same side; the left side also serves as the
// fallback.
Qt::ToolBarArea toolBarAreaOf(Qt::DockWidgetArea area) {
  switch (area) {
    case Qt::RightDockWidgetArea:
      return Qt::RightToolBarArea;
    case Qt::TopDockWidgetArea:
      return Qt::TopToolBarArea;
    case Qt::BottomDockWidgetArea:
      return Qt::BottomToolBarArea;
    default:
      return Qt::LeftToolBarArea;
  }
}

}  // namespace

// The base class takes the title first, since PaneCaption reads it from the pane.
// visibilityChanged also fires when a tab is selected or covered, so a pane lying behind another
// tab gets its window only once its own tab comes to the front.
PaneDock::PaneDock(int paneId, const QString& title, WidgetFactory factory, QWidget* parent)
    : QDockWidget(title, parent), m_paneId(paneId), m_factory(std::move(factory)) {
  setObjectName(QStringLiteral("pane%1").arg(paneId));
  setTitleBarWidget(new PaneCaption(this));
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible) createPaneWindow();
  });
}

void PaneDock::createPaneWindow() {
  if (m_created) return;
  // Set before the factory runs: a call that comes back here while the window is being built
  // returns at once, and a factory that gave null is not asked again.
  m_created = true;
  QWidget* window = m_factory ? m_factory() : nullptr;
  if (window == nullptr) return;
  setWidget(window);
  fitWidthToWindow();
}

QWidget* PaneDock::paneWindow() {
  createPaneWindow();
  return widget();
}

void PaneDock::fitWidthToWindow() {
  // A tree pane's tool bar hides what does not fit behind an overflow arrow: the pane starts
  // wide enough to show every button.
  auto* frame = qobject_cast<QMainWindow*>(parentWidget());
  if (frame == nullptr || isFloating()) return;
  const Qt::DockWidgetArea area = frame->dockWidgetArea(this);
  if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea) return;
  // The width only grows: a pane 280 wide whose contents ask for 340 is set to 340, one that asks
  // for 220 stays at 280. Panes at the top or bottom share the frame's width and are left out
  // above.
  const int wanted = sizeHint().width();
  if (wanted > width()) frame->resizeDocks({this}, {wanted}, Qt::Horizontal);
}

// With no allowed area the user cannot drop the pane back into the frame. Passing false only lifts
// that ban: a floating pane stays where it is until it is dragged to a side.
void PaneDock::setFloatingOnly(bool floatingOnly) {
  m_floatingOnly = floatingOnly;
  setAllowedAreas(floatingOnly ? Qt::NoDockWidgetArea : Qt::AllDockWidgetAreas);
  if (floatingOnly && !isFloating()) setFloating(true);
}

DockingPanes::DockingPanes(QMainWindow& frame, std::function<QWidget*(int paneId)> factory)
    : QObject(&frame), m_frame(frame) {
  PaneDock* articles = addPane(res::IDP_ARTICLES_PANE, Qt::LeftDockWidgetArea, factory);
  PaneDock* books = addPane(res::IDP_BOOKS_PANE, Qt::LeftDockWidgetArea, factory);
  PaneDock* results = addPane(res::IDP_SEARCH_RESULT_PANE, Qt::BottomDockWidgetArea, factory);
  // The second pane of a tabified pair ends up on top, so Articles is raised afterwards.
  m_frame.tabifyDockWidget(articles, books);
  articles->raise();
  m_frame.resizeDocks({articles}, {280}, Qt::Horizontal);
  m_frame.resizeDocks({results}, {200}, Qt::Vertical);
}

// The event filter goes on two objects because the events arrive separately: the context menu at
// the caption, the loss of activation at the pane. The factory is copied into the pane's closure,
// since it runs long after this call has returned.
PaneDock* DockingPanes::addPane(int paneId, Qt::DockWidgetArea area, const std::function<QWidget*(int)>& factory) {
  const QString title = framework::stringField(paneId, 0);
  auto* pane = new PaneDock(
      paneId, title, [factory, paneId] { return factory(paneId); }, &m_frame);
  pane->m_dockedArea = area;
  m_frame.addDockWidget(area, pane);
  pane->titleBarWidget()->installEventFilter(this);
  pane->installEventFilter(this);
  connect(pane, &PaneDock::autoHideRequested, this, &DockingPanes::toggleAutoHide);
  m_panes.emplace(paneId, pane);
  return pane;
}

PaneDock* DockingPanes::pane(int paneId) const {
  const auto found = m_panes.find(paneId);
  return found == m_panes.end() ? nullptr : found->second;
}

bool DockingPanes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu) {
    for (const auto& [id, pane] : m_panes) {
      if (watched == pane->titleBarWidget()) {
        // Taken here, so the frame's own list of docks and toolbars does not pop up.
        showPaneMenu(pane, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      }
    }
  }
  if (event->type() == QEvent::WindowDeactivate) {
    auto* pane = qobject_cast<PaneDock*>(watched);
    // Applies only to a collapsed pane that is slid out; an ordinary floating pane stays up when
    // another window is activated.
    if (pane != nullptr && pane->isAutoHidden() && pane->isVisible()) pane->hide();  // slides in again
  }
  return QObject::eventFilter(watched, event);
}

// Marks the pane's present state in the menu, runs it, and acts on the returned action by
// comparing pointers. While the pane is auto-hidden only Auto Hide can be chosen, so it has to be
// restored before its floating state can change.
void DockingPanes::showPaneMenu(PaneDock* pane, const QPoint& globalPosition) {
  QMenu menu;
  framework::fillMenu(menu, res::menu(res::IDR_PANE_MENU).front().items,
                      [&menu](int id) { return framework::makeCommandAction(id, &menu); });
  QAction* floating = nullptr;
  QAction* dockable = nullptr;
  QAction* autoHide = nullptr;
  for (QAction* action : menu.actions()) {
    action->setCheckable(true);
    switch (framework::commandIdOf(action)) {
      case res::ID_PANE_FLOATING:
        floating = action;
        break;
      case res::ID_PANE_DOCKABLE:
        dockable = action;
        break;
      case res::ID_PANE_AUTOHIDE:
        autoHide = action;
        break;
      default:
        break;
    }
  }
  if (pane->isAutoHidden()) {
    autoHide->setChecked(true);
    floating->setEnabled(false);
    dockable->setEnabled(false);
  } else {
    (pane->isFloatingOnly() ? floating : dockable)->setChecked(true);
  }
  QAction* chosen = framework::PopupMenus::exec(menu, globalPosition);
  if (chosen == floating) makeFloatingOnly(pane);
  if (chosen == dockable) makeDockable(pane);
  if (chosen == autoHide) toggleAutoHide(pane);
}

void DockingPanes::makeFloatingOnly(PaneDock* pane) {
  if (pane->isAutoHidden() || pane->isFloatingOnly()) return;
  pane->setFloatingOnly(true);
}

void DockingPanes::makeDockable(PaneDock* pane) {
  if (pane->isAutoHidden()) return;
  pane->setFloatingOnly(false);
}

void DockingPanes::toggleAutoHide(PaneDock* pane) {
  if (pane->isAutoHidden()) {
    restore(pane);
  } else {
    collapse(pane);
  }
}

QToolBar* DockingPanes::edgeBar(Qt::DockWidgetArea area) {
  // A reference into the map: a side used for the first time gets a null entry, and the assignment
  // below fills it. Each side therefore has at most one bar, made on demand and reused after it
  // was hidden.
  QToolBar*& bar = m_edgeBars[area];
  if (bar == nullptr) {
    bar = new QToolBar(tr("Auto Hide"), &m_frame);
    bar->setObjectName(QStringLiteral("autoHideBar%1").arg(int(area)));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Keeps the bar out of the frame's own list of docks and toolbars, where it could be switched
    // off and strand its panes.
    bar->toggleViewAction()->setVisible(false);
    m_frame.addToolBar(toolBarAreaOf(area), bar);
  }
  return bar;
}

void DockingPanes::collapse(PaneDock* pane) {
  // A floating pane has no current side, so it keeps the one it was last known to be docked to, or
  // the side given in addPane.
  if (!pane->isFloating()) pane->m_dockedArea = m_frame.dockWidgetArea(pane);
  pane->m_autoHidden = true;
  pane->hide();
  QToolBar* bar = edgeBar(pane->m_dockedArea);
  auto* button = new QToolButton(bar);
  button->setText(pane->windowTitle());
  button->setAutoRaise(true);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(button, &QToolButton::clicked, this, [this, pane] { toggleSlideOut(pane); });
  connect(button, &QToolButton::customContextMenuRequested, this,
          [this, pane, button](const QPoint& at) { showPaneMenu(pane, button->mapToGlobal(at)); });
  bar->addWidget(button);
  bar->show();
  pane->m_edgeButton = button;
}

// Clicking the edge button shows the pane as a floating window laid over the central widget, so
// the documents are not resized. The pane stays marked auto-hidden, which is what lets the event
// filter hide it again.
void DockingPanes::toggleSlideOut(PaneDock* pane) {
  if (!pane->isAutoHidden()) return;
  if (pane->isVisible()) {
    pane->hide();
    return;
  }
  // Out beside the edge the pane was docked to, over the frame's work area.
  const QRect work(m_frame.centralWidget()->mapToGlobal(QPoint(0, 0)), m_frame.centralWidget()->size());
  const QSize size = pane->size().isEmpty() ? QSize(280, 200) : pane->size();
  QRect out;
  switch (pane->m_dockedArea) {
    case Qt::BottomDockWidgetArea:
      out = QRect(work.left(), work.bottom() - 200, work.width(), 200);
      break;
    case Qt::TopDockWidgetArea:
      out = QRect(work.left(), work.top(), work.width(), 200);
      break;
    case Qt::RightDockWidgetArea:
      out = QRect(work.right() - 280, work.top(), 280, work.height());
      break;
    default:
      // Only this side follows the pane's own width: 340 stays 340, 150 is raised to 200, and a
      // pane without a size yet gets 280.
      out = QRect(work.left(), work.top(), std::max(size.width(), 200), work.height());
      break;
  }
  // Floating comes before the geometry, because the frame's layout decides the geometry of a
  // docked pane. Activating the pane at the end matters as well: it slides in on losing
  // activation, so it must have it first.
  pane->setFloating(true);
  pane->setGeometry(out);
  pane->show();
  pane->raise();
  pane->activateWindow();
}

// Undoes collapse: the edge button goes, then the pane returns to m_dockedArea. A floating-only
// pane is just shown again, without docking.
void DockingPanes::restore(PaneDock* pane) {
  pane->m_autoHidden = false;
  if (pane->m_edgeButton != nullptr) {
    QToolBar* bar = edgeBar(pane->m_dockedArea);
    // Deleting the action deletes its button too; removing it would only orphan the button.
    for (QAction* action : bar->actions()) {
      if (bar->widgetForAction(action) == pane->m_edgeButton) delete action;
    }
    pane->m_edgeButton = nullptr;
    if (bar->actions().isEmpty()) bar->hide();
  }
  if (pane->isFloatingOnly()) {
    pane->show();
    return;
  }
  pane->setFloating(false);
  m_frame.addDockWidget(pane->m_dockedArea, pane);
  // Back as a tab beside a pane still docked on the same side.
  for (const auto& [id, other] : m_panes) {
    if (other != pane && !other->isAutoHidden() && !other->isFloating() &&
        m_frame.dockWidgetArea(other) == pane->m_dockedArea) {
      m_frame.tabifyDockWidget(other, pane);
      break;
    }
  }
  pane->show();
  pane->raise();
}

}  // namespace app

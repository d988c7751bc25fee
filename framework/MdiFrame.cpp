#include "framework/MdiFrame.h"

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/CommandActions.h"
#include "framework/Document.h"
#include "framework/Strings.h"
#include "framework/View.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QTabBar>
#include <QToolBar>

#include <algorithm>

namespace framework {

namespace {
MdiFrame* theMainFrame = nullptr;

// A tab is never wider than this many average characters of its font; a longer title is
// elided and shows whole in the tab's tooltip, so one long title cannot push the other
// tabs out of reach.
constexpr int kLongestTabInCharacters = 32;

class CappedTabWidths : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_TabBarTab && widget != nullptr) {
      result.setWidth(std::min(result.width(), kLongestTabInCharacters * widget->fontMetrics().averageCharWidth()));
    }
    return result;
  }
};

}  // namespace

MdiFrame::MdiFrame(QWidget* parent)
    : QMainWindow(parent),
      m_mdiArea(new QMdiArea(this)),
      m_router([this] { return commandChain(); }),
      m_commands(
          *this, [this](int commandId) { routeCommand(commandId); },
          [this](int commandId) { return m_router.update(commandId); }),
      m_baseTitle(applicationTitle()) {
  if (theMainFrame == nullptr) theMainFrame = this;
  m_mdiArea->setViewMode(QMdiArea::TabbedView);
  m_mdiArea->setDocumentMode(true);
  m_mdiArea->setTabsMovable(true);
  setCentralWidget(m_mdiArea);
  if (QTabBar* tabs = tabBar()) {
    auto* style = new CappedTabWidths(QApplication::style()->name());
    style->setParent(tabs);
    tabs->setStyle(style);
    tabs->setElideMode(Qt::ElideRight);
  }
  connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MdiFrame::onSubWindowActivated);
  connect(qApp, &QApplication::focusChanged, this, [this] { updateCommandStates(); });
  qApp->installEventFilter(this);
  updateTitle();
}

MdiFrame::~MdiFrame() {
  // The child windows go after this part of the object: no more updates from them.
  m_mdiArea->disconnect(this);
  qApp->disconnect(this);
  qApp->removeEventFilter(this);
  if (theMainFrame == this) theMainFrame = nullptr;
}

MdiFrame* MdiFrame::mainFrame() { return theMainFrame; }

QTabBar* MdiFrame::tabBar() const { return m_mdiArea->findChild<QTabBar*>(); }

ChildFrame* MdiFrame::activeChildFrame() const {
  // The current sub-window stays current while the program is in the background.
  return qobject_cast<ChildFrame*>(m_mdiArea->currentSubWindow());
}

View* MdiFrame::activeView() const {
  ChildFrame* frame = activeChildFrame();
  return frame != nullptr ? frame->activeView() : nullptr;
}

Document* MdiFrame::activeDocument() const {
  View* view = activeView();
  return view != nullptr ? view->document() : nullptr;
}

std::vector<ChildFrame*> MdiFrame::childFrames() const {
  std::vector<ChildFrame*> frames;
  for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
    if (auto* frame = qobject_cast<ChildFrame*>(window)) frames.push_back(frame);
  }
  return frames;
}

void MdiFrame::addChildFrame(ChildFrame* frame) {
  // Added to the area of a hidden window, a window would count itself active while the
  // area knows of no active window, and the commands would find none; so it stays
  // hidden until this window shows (see showEvent).
  if (!isVisible()) frame->hide();
  m_mdiArea->addSubWindow(frame);
  if (QTabBar* tabs = tabBar(); tabs != nullptr && tabs->count() > 1) tabs->moveTab(tabs->count() - 1, 0);
  if (Document* document = frame->document()) watchDocument(document);
  connect(frame, &QWidget::windowTitleChanged, this, &MdiFrame::updateTabToolTips);
  updateTabToolTips();
}

void MdiFrame::updateTabToolTips() {
  // The area has set the tab's text from the changed title already; the text stays whole
  // and is elided only where it is drawn.
  QTabBar* tabs = tabBar();
  if (tabs == nullptr) return;
  for (int index = 0; index < tabs->count(); ++index) tabs->setTabToolTip(index, tabs->tabText(index));
}

void MdiFrame::showChildFrame(ChildFrame* frame) {
  // A window opened while this one is still hidden (a file named on the command line)
  // is shown and made active once this one shows.
  if (!isVisible()) {
    m_showWhenShown.push_back(frame);
    return;
  }
  // Maximised, as the tabbed area shows every window.
  frame->showMaximized();
  m_mdiArea->setActiveSubWindow(frame);
  onSubWindowActivated();
}

void MdiFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // In the order they were opened: the last one is the active one.
  const std::vector<QPointer<ChildFrame>> waiting = std::move(m_showWhenShown);
  m_showWhenShown.clear();
  for (ChildFrame* frame : waiting) {
    if (frame != nullptr) showChildFrame(frame);
  }
}

std::vector<CommandTarget*> MdiFrame::commandChain() const {
  View* view = activeView();
  Document* document = view != nullptr ? view->document() : nullptr;
  ChildFrame* frame = activeChildFrame();
  auto* application = dynamic_cast<CommandTarget*>(QCoreApplication::instance());
  return {view, document, frame, const_cast<MdiFrame*>(this), application};
}

bool MdiFrame::routeCommand(int commandId) {
  const bool handled = m_router.route(commandId);
  if (theMainFrame != nullptr) theMainFrame->updateCommandStates();
  return handled;
}

void MdiFrame::updateCommandStates() { m_commands.updateStates(); }

void MdiFrame::buildMenuBar(const std::vector<res::MenuItem>& popups) {
  menuBar()->clear();
  for (const res::MenuItem& popup : popups) {
    QMenu* menu = menuBar()->addMenu(QString::fromStdString(popup.text));
    m_commands.fillMenu(*menu, popup.items);
    connect(menu, &QMenu::aboutToShow, this, &MdiFrame::updateCommandStates);
  }
}

QToolBar* MdiFrame::buildToolBar(const res::Toolbar& resource) {
  const QString name = QString::fromStdString(resource.name);
  QToolBar* bar = addToolBar(name);
  bar->setObjectName(name);
  m_commands.fillToolBar(*bar, resource.buttons);
  return bar;
}

void MdiFrame::setBaseTitle(const QString& title) {
  m_baseTitle = title;
  updateTitle();
}

void MdiFrame::updateTitle() {
  Document* document = activeDocument();
  setWindowTitle(document != nullptr && !document->title().isEmpty()
                     ? m_baseTitle + QStringLiteral(" - ") + document->title()
                     : m_baseTitle);
}

void MdiFrame::watchDocument(Document* document) {
  connect(document, &Document::titleChanged, this, &MdiFrame::updateTitle, Qt::UniqueConnection);
  connect(document, &Document::modifiedChanged, this, &MdiFrame::updateCommandStates, Qt::UniqueConnection);
}

void MdiFrame::onSubWindowActivated() {
  updateTitle();
  updateCommandStates();
  emit activeViewChanged(activeView());
}

bool MdiFrame::event(QEvent* event) {
  if (m_privateMessages.dispatch(event)) return true;
  return QMainWindow::event(event);
}

bool MdiFrame::eventFilter(QObject* watched, QEvent* event) {
  // Shortcuts act on the state of the moment, as menus do.
  if (event->type() == QEvent::ShortcutOverride) updateCommandStates();
  return QMainWindow::eventFilter(watched, event);
}

void MdiFrame::closeEvent(QCloseEvent* event) {
  if (Application* application = Application::instance()) {
    if (!application->documentManager().saveAllModified()) {
      event->ignore();
      return;
    }
    application->documentManager().closeAllDocuments();
  }
  QMainWindow::closeEvent(event);
}

}  // namespace framework

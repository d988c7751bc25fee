// The main frame: command bars, panes and their menu, MDI tab mouse actions, Open RFC
// by keyboard and its fetched file, Help Content, the customize dialog, and a picture.
#include "app/CMainFrame.h"
#include "app/CQuirevaultApp.h"
#include "app/CommandIcons.h"
#include "app/CustomizeDialog.h"
#include "app/DockingPanes.h"
#include "articles/widgets/CArticleTreeView.h"
#include "database/CDatabaseLayer.h"
#include "framework/CommandActions.h"
#include "framework/Document.h"
#include "framework/MessageService.h"
#include "framework/PopupMenus.h"
#include "panes/CSearchResultView.h"
#include "panes/OpenDatabase.h"
#include "platform/DesktopServices.h"
#include "resources/ResourceIds.h"
#include "rfc/widgets/OpenRfcCommand.h"
#include "tests/app/AppTests.h"
#include "tests/panes/ResultListAccess.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowChecks.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

namespace fs = std::filesystem;
using framework::ScriptedPopups;

namespace qvtest {

namespace {

// Drives a real, shown main frame as a user would and checks what its bars, panes, tabs and
// commands do. Each test gets a new frame from init(), held in m_frame, and cleanup() deletes it
// and flushes deferred deletes, so tests share no window. Control enters through menu actions,
// routed commands, synthetic mouse and key events, or pane methods, while scripted popups,
// messages and dialog callbacks give the answers a person would. The application object outlives
// the frames, so a test that changes its printer, program folder or book database puts that back
// before it ends.
struct RecordingOpenRfc : rfc::OpenRfcCommand {
  RecordingOpenRfc() : rfc::OpenRfcCommand({}) {}
  int runs = 0;
  QStringList opened;
  // Neither override calls the base class, so a run or a fetched file is recorded here and the
  // real command does nothing.
  void OnOpenRfc(QWidget*) override { ++runs; }
  void OnOpenRfcFile(const QString& path) override { opened << path; }
};

// The index counts popups in the order they were offered, 0 being the first. The texts keep their
// ampersands, so callers compare mnemonics as well as words.
QStringList offeredTexts(const ScriptedPopups& popups, std::size_t index) {
  QStringList texts;
  for (const auto& item : popups.offered().at(index)) texts << item.text;
  return texts;
}

// The position is in the widget's own coordinates and is mapped to the screen for the event.
// sendEvent delivers at once, so any popup the handler offers is already recorded when this
// returns, and the event may live on the stack. Modifiers travel in the event itself; no key is
// really held down.
void rightClick(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at), modifiers);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

// QtTest runs the private slots in the order they are declared, with init() before and cleanup()
// after each test. The helpers above them are not slots, so they are never run as tests.
class MainFrameTest : public QObject {
  Q_OBJECT

  QPointer<CMainFrame> m_frame;

  CQuirevaultApp& app() { return *CQuirevaultApp::instance(); }
  // Looks in the frame m_frame holds now. A test that replaces the frame must ask again, because
  // pane pointers from the old one are dead.
  app::PaneDock* pane(int id) { return m_frame->panes().pane(id); }

  // The file name given here later appears as the tab text and at the end of the window title. The
  // frame owns the life of the document, so a test that closes tabs should keep the result in a
  // QPointer.
  framework::Document* openStartPage(const std::string& name) {
    return app().m_pStartPageTemplate->openDocumentFile(writeFile(qvtest::freshFolder() / name), true);
  }

 private slots:
  // Runs once before the first init(). If it fails, QtTest runs none of the tests.
  void initTestCase() { QVERIFY(registerDocumentKinds()); }

  void init() {
    m_frame = new CMainFrame();
    QVERIFY(m_frame->LoadFrame(res::IDR_MAINFRAME));
    m_frame->resize(1024, 700);
    m_frame->show();
    // Later checks read visibility and geometry, which mean little until the window is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
  }

  void cleanup() {
    // The QPointer holds whichever frame is current, including one a test made for itself, and
    // deleting null is harmless. The flush comes second so that objects the frame handed to
    // deleteLater are gone before the next init().
    delete m_frame.data();
    flushDeletes();
  }

  void menuBarToolbarsAndShortcutsFollowTheResources() {
    QStringList titles;
    for (QAction* popup : m_frame->menuBar()->actions()) titles << popup->text();
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "Forma&t", "&View", "&Help"}));
    // The order matters in this comparison: Qt shows the first shortcut of the list beside the
    // menu item, and the others work without being shown.
    QCOMPARE(m_frame->commandAction(res::ID_EDIT_COPY)->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}));
    QCOMPARE(m_frame->commandAction(res::ID_EDIT_UNDO)->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}));
    // F1 is shown beside Help Content but bound to nothing.
    QCOMPARE(m_frame->commandAction(res::ID_HELP_CONTENT)->text(), QStringLiteral("Content...\tF1"));
    QVERIFY(m_frame->commandAction(res::ID_HELP_CONTENT)->shortcuts().isEmpty());
    QCOMPARE(m_frame->commandAction(res::ID_OPEN_RFC)->statusTip(),
             QStringLiteral("Open a RFC document from local file system or remote server."));
    QCOMPARE(m_frame->commandAction(res::ID_OPEN_RFC)->toolTip(), QStringLiteral("Open RFC"));

    QCOMPARE(m_frame->toolBarArea(m_frame->standardToolBar()), Qt::TopToolBarArea);
    QCOMPARE(m_frame->toolBarArea(m_frame->formatToolBar()), Qt::TopToolBarArea);
    // No break before the format bar, together with its larger x below, means that both bars share
    // one row with the standard bar on the left.
    QVERIFY(!m_frame->toolBarBreak(m_frame->formatToolBar()));
    QVERIFY(m_frame->formatToolBar()->x() > m_frame->standardToolBar()->x());
    // Separators are actions too, so adding either a button or a separator changes this number.
    QCOMPARE(m_frame->formatToolBar()->actions().size(), 9);
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
      bool found = false;
      for (QLabel* label : m_frame->statusBar()->findChildren<QLabel*>()) found |= label->text() == indicator;
      QVERIFY2(found, indicator);
    }
  }

  void everyCommandWithAnImageShowsIt() {
    // The tool bar buttons and the menu items that carry an image.
    const int withImage[] = {res::ID_FILE_OPEN,   res::ID_FILE_SAVE,        res::ID_FILE_CLOSE,   res::ID_FILE_PRINT,
                             res::ID_OPEN_RFC,    res::ID_EDIT_UNDO,        res::ID_EDIT_REDO,    res::ID_EDIT_CUT,
                             res::ID_EDIT_COPY,   res::ID_EDIT_PASTE,       res::ID_FORMAT_BOLD,  res::ID_FORMAT_ITALIC,
                             res::ID_FORMAT_FONT, res::ID_FORMAT_UNDERLINE, res::ID_FORMAT_COLOR, res::ID_ALIGN_LEFT,
                             res::ID_ALIGN_RIGHT, res::ID_ALIGN_CENTER,     res::ID_HELP_CONTENT, res::ID_INSERT_IMAGE};
    for (int commandId : withImage) {
      QAction* action = m_frame->commandAction(commandId);
      const QImage image = action->icon().pixmap(16, 16).toImage();
      // A picture that failed to load gives a null image, and one drawn blank has a single colour;
      // asking for two colours catches both.
      QVERIFY2(!image.isNull() && colourCount(image) >= 2, qPrintable(action->text()));
    }
    // This goes the other way, from the bars to their actions, so a button missing from the list
    // above is still checked for an icon.
    for (QToolBar* bar : {m_frame->standardToolBar(), m_frame->formatToolBar()}) {
      for (QAction* action : bar->actions()) {
        if (!action->isSeparator()) QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
      }
    }
  }

  void theToolbarsMenuListsPanesThenToolbarsThenCustomize() {
    QMenu* toolbars = m_frame->commandAction(res::ID_VIEW_TOOLBAR)->menu();
    QVERIFY(toolbars != nullptr);
    // The menu is refilled whenever it is about to show. The second round proves that the old
    // items are cleared first: if they were kept, the count of separators would be 4 instead of 2.
    for (int round = 0; round < 2; ++round) {
      emit toolbars->aboutToShow();
      flushDeletes();  // the list the items came from is gone by the time the menu shows
      QStringList items;
      for (QAction* action : toolbars->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
      QCOMPARE(items.count(QStringLiteral("-")), 2);
      QVERIFY(items.indexOf(QStringLiteral("Articles")) < items.indexOf(QStringLiteral("-")));
      QVERIFY(items.indexOf(QStringLiteral("Standard")) > items.indexOf(QStringLiteral("-")));
      QCOMPARE(framework::commandIdOf(toolbars->actions().last()), res::ID_CUSTOMIZE);
    }
  }

  void theOpenRfcButtonIsHiddenButCtrlAltRReachesTheCommand() {
    auto recorder = std::make_unique<RecordingOpenRfc>();
    // The frame takes ownership on the next line, so this plain pointer is good as long as the
    // frame keeps the recorder.
    RecordingOpenRfc* openRfc = recorder.get();
    m_frame->setOpenRfcCommand(std::move(recorder));
    QToolBar* standard = m_frame->standardToolBar();
    // The button in the bar is an action of its own, distinct from the command's action. Qt
    // disables the shortcuts of a hidden action, so hiding this one must leave the command's
    // action alone.
    QCOMPARE(standard->actions().front(), m_frame->openRfcButton());
    QVERIFY(!m_frame->openRfcButton()->isVisible());
    QVERIFY(!standard->actions().contains(m_frame->commandAction(res::ID_OPEN_RFC)));

    // Qt matches a window shortcut against the active window, so without this wait the key press
    // could go unheard.
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
    QTest::keyClick(m_frame, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(openRfc->runs, 1);

    // A fetched file reaches the command that asked for it (request serial in lParam).
    framework::postPrivateMessage(openRfc, res::WM_OPEN_RFC_FILE, QStringLiteral("/data/rfc868.txt"));
    // Delivers just this kind of message to just this receiver, so the check below need not wait
    // for the event loop.
    QCoreApplication::sendPostedEvents(openRfc, res::WM_OPEN_RFC_FILE);
    QCOMPARE(openRfc->opened, QStringList{"/data/rfc868.txt"});
  }

  void panesStartTabbedOnTheLeftWithArticlesInFront() {
    app::PaneDock* articles = pane(res::IDP_ARTICLES_PANE);
    app::PaneDock* books = pane(res::IDP_BOOKS_PANE);
    app::PaneDock* results = pane(res::IDP_SEARCH_RESULT_PANE);
    QCOMPARE(articles->windowTitle(), QStringLiteral("Articles"));
    QCOMPARE(results->windowTitle(), QStringLiteral("Search Result"));
    QCOMPARE(m_frame->dockWidgetArea(articles), Qt::LeftDockWidgetArea);
    QCOMPARE(m_frame->dockWidgetArea(books), Qt::LeftDockWidgetArea);
    QCOMPARE(m_frame->dockWidgetArea(results), Qt::BottomDockWidgetArea);
    QVERIFY(m_frame->tabifiedDockWidgets(articles).contains(books));
    // The pane's window may not exist yet when the frame is exposed, so this keeps the event loop
    // turning until it does.
    QTRY_VERIFY(articles->hasPaneWindow());
    QVERIFY(results->hasPaneWindow());
    // The tab behind has no window until it is first shown.
    QVERIFY(!books->hasPaneWindow());
    QVERIFY(m_frame->paneWidget(res::IDP_BOOKS_PANE) == nullptr);
    books->raise();
    QTRY_VERIFY(books->hasPaneWindow());
    QVERIFY(m_frame->paneWidget(res::IDP_BOOKS_PANE) != nullptr);
  }

  void theArticleAndResultPanesMeetThroughTheApplication() {
    QTRY_VERIFY(pane(res::IDP_ARTICLES_PANE)->hasPaneWindow());
    auto* articles = qobject_cast<CArticleTreeView*>(m_frame->paneWidget(res::IDP_ARTICLES_PANE));
    auto* results = qobject_cast<CSearchResultView*>(m_frame->paneWidget(res::IDP_SEARCH_RESULT_PANE));
    QVERIFY(articles != nullptr && results != nullptr);
    const fs::path path = qvtest::freshFolder() / "wired.adb";
    // The first callback answers the request for a new database's path and the third gives the
    // text to find. They capture the local path by reference, so they must not be called after
    // this test returns.
    articles->SetDialogs({[&path](QWidget*) { return std::optional<std::string>(path.string()); },
                          {},
                          [](QWidget*) { return std::optional<QString>(QStringLiteral("note")); }});
    articles->OnNewArticleDatabase();
    // The pane opened the database the application holds.
    panes::OpenDatabase& database = app().articleDatabase();
    QVERIFY(database.isOpen());
    QCOMPARE(database.path(), path.string());
    QCOMPARE(articles->GetDatabase(), database.get());
    const int id = database.get()->AddArticle(0, "Notes");
    // The article was added straight to the database, so the tree must be told to read it again.
    articles->ReloadTree();

    // Find lists in the frame's result pane; a double click there opens the article.
    articles->OnFindInDatabase();
    // The search text "note" finds "Notes", so neither the case nor the whole title has to match.
    // Each result pairs the article's id with its title, and the id is what AddArticle returned.
    QCOMPARE(results->Results(), (std::vector<std::pair<int, std::string>>{{id, "Notes"}}));
    qvtest::ResultList(results->List())->selectRow(0);
    emit qvtest::ResultList(results->List())->cellDoubleClicked(0, 0);
    QVERIFY(m_frame->activeDocument() != nullptr);
    QCOMPARE(m_frame->activeDocument()->title(), QStringLiteral("Notes"));
    QCOMPARE(m_frame->childFrames().size(), size_t{1});
    emit qvtest::ResultList(results->List())->cellDoubleClicked(0, 0);  // the open document is activated
    QCOMPARE(m_frame->childFrames().size(), size_t{1});
    articles->CloseArticleDocuments();
    flushDeletes();

    // Another database replaces this one: its results go with it, rather than naming nodes
    // of a closed file.
    articles->SetDialogs(
        {[&path](QWidget*) { return std::optional<std::string>(path.string() + ".other.adb"); }, {}, {}});
    articles->OnNewArticleDatabase();
    QVERIFY(results->Results().empty());
    QCOMPARE(qvtest::ResultList(results).rowCount(), 0);
    QCOMPARE(results->ResultKind(), int(CSearchResultView::kNoResults));
  }

  void newArticleDatabaseNeverReplacesTheOpenBookDatabase() {
    QTRY_VERIFY(pane(res::IDP_ARTICLES_PANE)->hasPaneWindow());
    auto* articles = qobject_cast<CArticleTreeView*>(m_frame->paneWidget(res::IDP_ARTICLES_PANE));
    QVERIFY(articles != nullptr);
    // The book pane's database, open as the book pane leaves it.
    const fs::path path = qvtest::freshFolder() / "shared.bdb";
    panes::OpenDatabase& books = app().bookDatabase();
    QVERIFY(books.makeConnection() && books.get()->Create(path.string(), {}, {}, {}) &&
            books.get()->CreateBookTables());
    // Connecting and creating the file do not by themselves give the holder its path and open
    // flag, so both are set by hand.
    books.setPath(path.string());
    books.setOpen(true);
    // The article pane is offered the very path the book database has open, which is the collision
    // under test.
    articles->SetDialogs({[&path](QWidget*) { return std::optional<std::string>(path.string()); }, {}, {}});
    // Must exist before the command runs, so that the refusal is recorded here instead of waiting
    // for a person to dismiss it.
    framework::ScriptedMessages messages;
    articles->OnNewArticleDatabase();
    QVERIFY(!app().articleDatabase().isOpen());
    QCOMPARE(messages.shown().size(), size_t{1});
    QVERIFY2(messages.texts().front().contains(QStringLiteral("other pane")), qPrintable(messages.texts().front()));
    // The book database is the same file, still usable.
    QVERIFY(books.get()->AddBook(0, "/still/here.pdf") != 0);
    std::vector<BookNodeRecord> stored;
    QVERIFY(books.get()->LoadBookTree(stored));
    QCOMPARE(stored.size(), size_t{1});
    // The holder belongs to the application and outlives this frame, so the connection and the
    // open flag are both reset for the tests that follow.
    books.close();
    books.setOpen(false);
  }

  void findMakesAndShowsTheResultPaneItNeeds() {
    // A frame whose Search Result pane was closed before it ever showed: it has no window.
    delete m_frame.data();
    flushDeletes();
    m_frame = new CMainFrame();
    QVERIFY(m_frame->LoadFrame(res::IDR_MAINFRAME));
    // Closing comes before show(): once the pane has been shown it has a window, and the case
    // would be lost.
    pane(res::IDP_SEARCH_RESULT_PANE)->close();
    m_frame->resize(1024, 700);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
    QTRY_VERIFY(pane(res::IDP_ARTICLES_PANE)->hasPaneWindow());
    QVERIFY(!pane(res::IDP_SEARCH_RESULT_PANE)->hasPaneWindow());

    auto* articles = qobject_cast<CArticleTreeView*>(m_frame->paneWidget(res::IDP_ARTICLES_PANE));
    const fs::path path = qvtest::freshFolder() / "find.adb";
    articles->SetDialogs({[&path](QWidget*) { return std::optional<std::string>(path.string()); },
                          {},
                          [](QWidget*) { return std::optional<QString>(QStringLiteral("note")); }});
    articles->OnNewArticleDatabase();
    const int id = app().articleDatabase().get()->AddArticle(0, "Notes");
    articles->ReloadTree();
    articles->OnFindInDatabase();

    app::PaneDock* results = pane(res::IDP_SEARCH_RESULT_PANE);
    QVERIFY(results->hasPaneWindow());
    QVERIFY(results->isVisible());
    // Fetched after Find, since there was no pane widget to fetch before it.
    auto* list = qobject_cast<CSearchResultView*>(m_frame->paneWidget(res::IDP_SEARCH_RESULT_PANE));
    QVERIFY(list != nullptr);
    QCOMPARE(list->Results(), (std::vector<std::pair<int, std::string>>{{id, "Notes"}}));
    articles->CloseArticleDocuments();
    flushDeletes();
  }

  void everyPaneToolBarButtonShowsAtTheDefaultWidth() {
    std::size_t buttons = 0;
    for (int id : {res::IDP_ARTICLES_PANE, res::IDP_BOOKS_PANE}) {
      // The pane behind has no window, and so no bars to look through, until its tab is brought
      // forward.
      pane(id)->raise();
      QTRY_VERIFY(pane(id)->hasPaneWindow());
      QCoreApplication::processEvents();
      for (QToolBar* bar : m_frame->paneWidget(id)->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
          if (action->isSeparator()) continue;
          QWidget* button = bar->widgetForAction(action);
          QVERIFY2(button != nullptr && button->isVisible(), qPrintable(action->text()));
          // A button's geometry is relative to its bar, as rect() is, so a button cut off at the
          // edge fails here even if it counts as visible.
          QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(action->text()));
          ++buttons;
        }
        // Qt gives this name to the arrow button it shows when a bar is too narrow for its
        // actions.
        const auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(overflow == nullptr || !overflow->isVisible());
      }
    }
    // The article pane's eleven buttons at least.
    QVERIFY(buttons >= 11);
    // The pane picture, for a person to look at.
    pane(res::IDP_ARTICLES_PANE)->raise();
    QCoreApplication::processEvents();
    pane(res::IDP_ARTICLES_PANE)
        ->grab()
        .save(QString::fromStdString((qvtest::freshFolder("pane-toolbar") / "articles-pane.png").string()));
  }

  void thePaneMenuFloatsDocksAndAutoHides() {
    app::PaneDock* results = pane(res::IDP_SEARCH_RESULT_PANE);
    ScriptedPopups popups;
    // The choice is queued before the click, because the popup is answered while the click is
    // being handled. The recorded check marks are therefore those from before the choice: the
    // first popup shows Dockable checked although the pane then floats.
    popups.choose(res::ID_PANE_FLOATING);
    rightClick(results->titleBarWidget(), QPoint(5, 5));
    QCOMPARE(offeredTexts(popups, 0), (QStringList{"&Floating", "Doc&kable", "&Auto Hide"}));
    QVERIFY(popups.offered()[0][1].checked);  // Dockable
    QVERIFY(results->isFloating());
    // Floating also takes away the dock areas, so the pane cannot be dropped back into the frame
    // until Dockable is chosen.
    QCOMPARE(results->allowedAreas(), Qt::NoDockWidgetArea);

    popups.choose(res::ID_PANE_DOCKABLE);
    rightClick(results->titleBarWidget(), QPoint(5, 5));
    QVERIFY(popups.offered()[1][0].checked);  // Floating
    QCOMPARE(results->allowedAreas(), Qt::AllDockWidgetAreas);

    popups.choose(res::ID_PANE_AUTOHIDE);
    rightClick(results->titleBarWidget(), QPoint(5, 5));
    QVERIFY(results->isAutoHidden());
    QVERIFY(!results->isVisible());

    rightClick(results->titleBarWidget(), QPoint(5, 5));  // nothing chosen
    const auto& hidden = popups.offered()[3];
    QVERIFY(!hidden[0].enabled && !hidden[1].enabled);
    QVERIFY(hidden[2].checked);

    // Sliding out shows the pane for a moment without ending auto-hide; the second call slides it
    // back.
    m_frame->panes().toggleSlideOut(results);
    QVERIFY(results->isVisible());
    m_frame->panes().toggleSlideOut(results);
    QVERIFY(!results->isVisible());

    m_frame->panes().toggleAutoHide(results);
    QVERIFY(!results->isAutoHidden());
    QVERIFY(results->isVisible());
    QVERIFY(!results->isFloating());
    QCOMPARE(m_frame->dockWidgetArea(results), Qt::BottomDockWidgetArea);
  }

  void autoHideOfABookPaneComesBackAsATab() {
    app::PaneDock* articles = pane(res::IDP_ARTICLES_PANE);
    app::PaneDock* books = pane(res::IDP_BOOKS_PANE);
    m_frame->panes().toggleAutoHide(books);
    QVERIFY(books->isAutoHidden() && books->isHidden());
    m_frame->panes().toggleSlideOut(books);
    QVERIFY(books->isFloating());
    // Auto-hide ends here while the pane is slid out and floating, so it has to be docked again
    // and also rejoin the Articles tabs.
    m_frame->panes().toggleAutoHide(books);
    QVERIFY(!books->isFloating());
    QVERIFY(m_frame->tabifiedDockWidgets(articles).contains(books));
  }

  void autoHideAgainRemovesTheEdgeButton() {
    app::PaneDock* results = pane(res::IDP_SEARCH_RESULT_PANE);
    auto edgeButtons = [this] {
      QList<QToolButton*> found;
      for (QToolButton* button : m_frame->findChildren<QToolButton*>()) {
        if (button->text() == QLatin1String("Search Result")) found << button;
      }
      return found;
    };
    // A button left behind by the first round would make the count 2 in the second.
    for (int round = 0; round < 2; ++round) {
      m_frame->panes().toggleAutoHide(results);
      QCOMPARE(edgeButtons().size(), 1);
      QPointer<QToolButton> button = edgeButtons().front();
      QToolBar* edge = qobject_cast<QToolBar*>(button->parentWidget());
      QVERIFY(edge != nullptr);
      m_frame->panes().toggleAutoHide(results);
      flushDeletes();
      QVERIFY(button.isNull());
      QVERIFY(edge->actions().isEmpty());
    }
  }

  void doubleClickOnATabClosesTheActiveDocument() {
    QPointer<framework::Document> first = openStartPage("first.adb");
    QPointer<framework::Document> second = openStartPage("second.adb");
    QTabBar* tabs = m_frame->tabBar();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("second.adb"));  // new tabs come first
    // Tab 0 is second.adb, the newest. After it closes, first.adb moves to index 0, which is why
    // the later double click asks for the rectangle again.
    QTest::mouseDClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    flushDeletes();
    QVERIFY(second.isNull());
    QVERIFY(!first.isNull());
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Brenwick Quirevault 2009 Atelier Edition - first.adb"));
    QTest::mouseDClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    flushDeletes();
    QVERIFY(first.isNull());
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Brenwick Quirevault 2009 Atelier Edition"));
  }

  void rightClickOnATabActivatesItAndCtrlShowsTheFileMenu() {
    framework::Document* first = openStartPage("first.adb");
    openStartPage("second.adb");
    QTabBar* tabs = m_frame->tabBar();
    ScriptedPopups popups;
    // Index 1 is first.adb, the older and inactive tab, so this shows that a right click activates
    // it.
    rightClick(tabs, tabs->tabRect(1).center());
    QCOMPARE(m_frame->activeDocument(), first);
    QVERIFY(popups.offered().empty());  // no system menu, no file menu

    rightClick(tabs, tabs->tabRect(0).center(), Qt::ControlModifier);
    QCOMPARE(popups.offered().size(), size_t{1});
    QCOMPARE(offeredTexts(popups, 0), (QStringList{"&Open", "Open Containing &Folder", "Copy &Path", "P&roperties"}));

    // A document whose file is gone shows nothing.
    fs::remove(m_frame->activeDocument()->pathName().toStdString());
    rightClick(tabs, tabs->tabRect(0).center(), Qt::ControlModifier);
    // The count stays at 1, so the second Ctrl click offered no popup.
    QCOMPARE(popups.offered().size(), size_t{1});
  }

  void printingAStartPageGivesEmptyPages() {
    openStartPage("print.adb");
    QPrinter& printer = app().printer();
    const fs::path pdf = qvtest::freshFolder() / "page.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    const bool routed = m_frame->routeCommand(res::ID_FILE_PRINT_DIRECT);
    // Reset before the checks, because a failing QVERIFY returns at once and would leave the
    // application's shared printer writing to this file.
    printer.setOutputFileName(QString());
    QVERIFY(routed);
    QVERIFY(readFile(pdf).rfind("%PDF", 0) == 0);
  }

  void helpContentOpensHelpBesideTheProgramOnlyWhenItExists() {
    const fs::path folder = qvtest::freshFolder();
    const fs::path previousFolder = app().programFolder();
    app().setProgramFolder(folder);
    platform::setDesktopOpener(makeRecordingProgram(folder / "opener", folder / "opened.log"));
    // The command counts as handled even when there is nothing to open, so the proof lies in the
    // log: one line in it means this first call launched nothing.
    QVERIFY(m_frame->routeCommand(res::ID_HELP_CONTENT));  // no help.chm: nothing
    writeFile(folder / "help.chm");
    QVERIFY(m_frame->routeCommand(res::ID_HELP_CONTENT));
    // The opener runs as a separate process, so its log may appear some time after the command
    // returns.
    QTRY_COMPARE(readFileOnceThere(folder / "opened.log"), (folder / "help.chm").string() + "\n");
    platform::setDesktopOpener({});
    app().setProgramFolder(previousFolder);
  }

  void statusBarCommandCarriesACheckMark() {
    QAction* toggle = m_frame->commandAction(res::ID_VIEW_STATUS_BAR);
    // Brings the check mark up to date without opening the menu. After the command below, the mark
    // must follow with no such call.
    m_frame->updateCommandStates();
    QVERIFY(toggle->isCheckable() && toggle->isChecked());
    QVERIFY(m_frame->routeCommand(res::ID_VIEW_STATUS_BAR));
    QVERIFY(m_frame->statusBar()->isHidden());
    QVERIFY(!toggle->isChecked());
    // Edit commands have no handler without a view that takes them.
    QVERIFY(!m_frame->commandAction(res::ID_EDIT_COPY)->isEnabled());
  }

  void customizeListsTheFrameMenusCategoriesAndCanShowTheOpenRfcButton() {
    app::CustomizeDialog dialog(*m_frame);
    QCOMPARE(dialog.pages()->count(), 3);
    QCOMPARE(dialog.pages()->tabText(0), QStringLiteral("&Keyboard"));
    QCOMPARE(dialog.keyboardCategories(), (QStringList{"File", "View", "Help", "All Commands"}));
    // Skips the first four entries and checks the ones that follow them.
    QCOMPARE(dialog.commandCategories().mid(4), (QStringList{"Built-in Menus", "New Menu"}));
    QCOMPARE(dialog.commandsOf("File"), (std::vector<int>{res::ID_FILE_NEW, res::ID_FILE_OPEN, res::ID_FILE_CLOSE,
                                                          res::ID_FILE_PRINT_SETUP, res::ID_APP_EXIT}));
    const std::vector<int> all = dialog.commandsOf("All Commands");
    QVERIFY(std::find(all.begin(), all.end(), res::ID_OPEN_RFC) != all.end());
    dialog.setButtonShown(res::ID_OPEN_RFC, true);
    QVERIFY(m_frame->openRfcButton()->isVisible());
  }

  void pictureOfTheMainWindow() {
    m_frame->resize(1280, 800);
    openStartPage("notes.adb");
    QCoreApplication::processEvents();
    const QString picture = QString::fromStdString((qvtest::scratchFolder() / "main-window.png").string());
    const QImage image = m_frame->grab().toImage();
    QVERIFY(image.save(picture));
    // A grab is measured in device pixels: at a ratio of 2 the saved picture is 2560 by 1600.
    QCOMPARE(QImage(picture).size(), QSize(1280, 800) * m_frame->devicePixelRatio());
    QVERIFY2(colourCount(image) >= 16, "the picture shows the window, not a blank area");
  }
};

std::unique_ptr<QObject> makeMainFrameTest() { return std::make_unique<MainFrameTest>(); }

}  // namespace qvtest

#include "MainFrame_test.moc"

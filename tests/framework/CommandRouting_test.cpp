// Command routing along the active chain, the update pass, menus from resources,
// tabs and title of the MDI frame, and private messages.
#include "framework/Application.h"
#include "framework/CommandActions.h"
#include "framework/CommandSet.h"
#include "framework/MdiFrame.h"
#include "framework/PrivateMessage.h"
#include "resources/Menus.h"
#include "resources/ResourceIds.h"
#include "tests/framework/FrameworkTests.h"
#include "tests/framework/TestDocuments.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <optional>

using namespace framework;

namespace qvtest {

namespace {

constexpr int kTemplateId = res::IDR_QUIREVAULT_TYPE;
// Each command but the last is named after the target expected to win it. Most also have a handler
// further along the chain, so a wrong order shows in the journal. kNobodyCommand has no handler at
// all.
constexpr int kViewCommand = 40001, kDocumentCommand = 40002, kFrameCommand = 40003, kMainCommand = 40004,
              kAppCommand = 40005, kNobodyCommand = 40006;

// A view and document that both answer kViewCommand, so the test sees who wins.
class RoutingView : public TestView {
 public:
  explicit RoutingView(QString name) : m_name(std::move(name)) {
    onCommand(kViewCommand, [this] { journal() << m_name + QStringLiteral(" view"); });
    // The view sets the state of a command that it does not handle itself, so the update pass and
    // the command can be answered by different targets. Both views speak, the "second" with
    // checked and the other with unchecked.
    onUpdate(kFrameCommand, [this](CommandUpdate& u) { u.setChecked(m_name == QLatin1String("second")); });
  }

 private:
  QString m_name;
};

// Loses kViewCommand to the view and wins kDocumentCommand over the child frame, so it checks both
// of its neighbours in the chain.
class RoutingDocument : public TestDocument {
 public:
  RoutingDocument() {
    onCommand(kViewCommand, [] { journal() << QStringLiteral("document"); });
    onCommand(kDocumentCommand, [] { journal() << QStringLiteral("document"); });
  }
};

// Its handler for kDocumentCommand should stay silent while a document answers, and its handler
// for kFrameCommand should run before the main frame's.
class RoutingFrame : public TestFrame {
 public:
  RoutingFrame() {
    onCommand(kDocumentCommand, [] { journal() << QStringLiteral("child frame"); });
    onCommand(kFrameCommand, [] { journal() << QStringLiteral("child frame"); });
  }
};

// Counts the views made since init(), which resets it. The first view is named "first" and any
// later one "second".
int viewCount = 0;

}  // namespace

// Every test works on a main frame and a document template of its own, made in init() and taken
// down in cleanup(). Handlers report by adding their name to the shared journal, so a test clears
// it after opening windows when it compares the whole list.
class CommandRoutingTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MdiFrame> m_frame;
  DocumentTemplate* m_template = nullptr;

  Document* open() {
    Document* doc = m_template->openDocumentFile(writeFile(QStringLiteral("doc.txt")));
    // qFail is called directly because the QFAIL macro returns without a value, which a function
    // returning a pointer cannot do.
    if (doc == nullptr) QTest::qFail("the test document does not open", __FILE__, __LINE__);
    return doc;
  }

 private slots:
  // Qt Test runs this before each test function and each data row, so window counts and view names
  // start afresh.
  void init() {
    journal().clear();
    m_frame = std::make_unique<MdiFrame>();
    m_frame->show();
    m_frame->onCommand(kMainCommand, [] { journal() << QStringLiteral("main frame"); });
    // The main frame answers this too, which shows whether the child frame comes first and gives
    // the command a target when no window is open.
    m_frame->onCommand(kFrameCommand, [] { journal() << QStringLiteral("main frame"); });
    auto* app = Application::instance();
    app->onCommand(kAppCommand, [] { journal() << QStringLiteral("application"); });
    app->onCommand(kMainCommand, [] { journal() << QStringLiteral("application"); });
    viewCount = 0;
    DocumentClasses classes{[] { return new RoutingDocument(); }, [] { return new RoutingFrame(); },
                            [] { return new RoutingView(++viewCount == 1 ? "first" : "second"); }};
    auto owned = std::make_unique<DocumentTemplate>(kTemplateId, classes);
    // m_templates owns the template, and this plain pointer is for use by open() until cleanup()
    // empties the list.
    m_template = owned.get();
    m_templates.push_back(std::move(owned));
  }

  void cleanup() {
    // The frame goes first, so its windows are torn down while the templates still exist. Left to
    // the member order, the templates would be destroyed before it.
    m_frame.reset();
    m_templates.clear();
    // Deferred deletions normally wait for an event loop. Asking for them by type carries them out
    // now, so that no object is left over for the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // In each row but the last, the next target along the chain handles the command as well. For
  // kMainCommand, for example, both the main frame and the application have a handler, and only
  // "main frame" may appear.
  void eachCommandReachesTheFirstTargetThatHandlesIt_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("handler");
    QTest::newRow("view before document") << kViewCommand << "second view";
    QTest::newRow("document before child frame") << kDocumentCommand << "document";
    QTest::newRow("child frame before main frame") << kFrameCommand << "child frame";
    QTest::newRow("main frame before application") << kMainCommand << "main frame";
    QTest::newRow("application last") << kAppCommand << "application";
  }
  void eachCommandReachesTheFirstTargetThatHandlesIt() {
    QFETCH(int, command);
    QFETCH(QString, handler);
    open();
    open();  // the second, newest window is the active one
    journal().clear();
    QVERIFY(m_frame->routeCommand(command));
    // Comparing the whole list also proves that routing stops at the first handler, since a second
    // one would add an entry.
    QCOMPARE(journal(), QStringList{handler});
  }

  void withoutADocumentWindowTheMainFrameAndApplicationAnswer() {
    // Only views and documents handle this command, so without a window routing finds no one and
    // returns false.
    QVERIFY(!m_frame->routeCommand(kViewCommand));
    QVERIFY(m_frame->routeCommand(kFrameCommand));
    QVERIFY(!m_frame->routeCommand(kNobodyCommand));
    // The two refused commands left no entry, so the one answered command is all the journal
    // holds.
    QCOMPARE(journal(), QStringList{"main frame"});
  }

  // Without an update handler, a command is enabled when some target on the chain handles it and
  // disabled otherwise. The test checks this first with no window open and then with two.
  void updatePassSetsStatesAlongTheChain() {
    QAction* checked = m_frame->commandAction(kFrameCommand);
    QAction* handled = m_frame->commandAction(kAppCommand);
    QAction* unhandled = m_frame->commandAction(kNobodyCommand);
    QAction* viewOnly = m_frame->commandAction(kViewCommand);
    m_frame->updateCommandStates();
    QVERIFY(handled->isEnabled());
    QVERIFY(!unhandled->isEnabled());
    QVERIFY(!viewOnly->isEnabled());  // no view is active
    // No one on the chain has spoken about a check mark yet, and an action becomes checkable only
    // when an update handler sets one.
    QVERIFY(!checked->isCheckable());

    Document* first = open();
    open();
    // No pass is requested here, so opening a window must have run one by itself.
    QVERIFY(viewOnly->isEnabled());
    QVERIFY(checked->isChecked());  // the "second" view's update handler

    // Activating the other window runs the pass again with the first view's handler.
    m_frame->mdiArea()->setActiveSubWindow(first->frames().front());
    // Still checkable but unchecked: the first view answered "not checked", which differs from
    // having no answer.
    QVERIFY(checked->isCheckable());
    QVERIFY(!checked->isChecked());
  }

  void triggeringAnActionRoutesItsCommand() {
    open();
    m_frame->commandAction(kViewCommand)->trigger();
    // Only one window was opened, so its view is named "first". Just the last entry is compared,
    // because the journal is not cleared after opening.
    QCOMPARE(journal().last(), QStringLiteral("first view"));
  }

  // A button shows the state of its command as the last update pass left it: a command
  // that cannot be used shows no check mark, and nor does one nobody speaks about any more
  // (Left Align after switching from a rich-text editor to a window without one).
  void aDisabledCheckCommandShowsNoCheckOnTheFormatToolBar() {
    struct State {
      const char* what;
      bool enabled;
      // An empty value means that the update handler does not call setChecked at all, which is
      // different from setting false.
      std::optional<bool> checked;
      bool shownChecked;
    };
    const State cases[] = {{"usable and aligned left", true, true, true},
                           {"usable, aligned elsewhere", true, false, false},
                           {"disabled while aligned left", false, true, false},
                           {"disabled, nobody speaks about the mark", false, std::nullopt, false},
                           {"usable, nobody speaks about the mark", true, std::nullopt, false}};
    QToolBar* format = m_frame->buildToolBar(res::toolbar(res::IDR_FORMAT_TOOLBAR));
    auto* leftAlign = qobject_cast<QToolButton*>(format->widgetForAction(m_frame->commandAction(res::ID_ALIGN_LEFT)));
    QVERIFY(leftAlign != nullptr);
    const State* state = &cases[0];
    // The handler captures the pointer by reference, so pointing `state` at another case changes
    // its answer in the next pass without registering it again.
    m_frame->onUpdate(res::ID_ALIGN_LEFT, [&state](CommandUpdate& update) {
      update.setEnabled(state->enabled);
      if (state->checked) update.setChecked(*state->checked);
    });
    for (const State& c : cases) {
      // Without this reset, a case expecting no check mark could pass merely because the case
      // before it had already cleared the button.
      state = &cases[0];  // each case starts from a checked, usable button
      m_frame->updateCommandStates();
      QVERIFY(leftAlign->isEnabled() && leftAlign->isChecked());
      state = &c;
      m_frame->updateCommandStates();
      // Lets queued events reach the button before its state is read.
      QCoreApplication::processEvents();
      QVERIFY2(leftAlign->isEnabled() == c.enabled, c.what);
      QVERIFY2(leftAlign->isChecked() == c.shownChecked, c.what);
    }
  }

  // A pane's commands from its tables: the popup names and titles the actions, the tool
  // bar orders them, the accelerator table binds their keys, and the update pass asks the
  // pane for each one.
  void aPaneCommandSetFollowsItsTables() {
    QWidget pane;
    std::vector<int> triggered;
    // The set gets two callbacks: one receives the id of a triggered command, the other returns
    // the state for an id. Here every command but the rename is enabled, so the later checks can
    // tell the two states apart.
    CommandSet commands(
        pane, [&triggered](int id) { triggered.push_back(id); },
        [](int id) {
          CommandUpdate update(id);
          update.setEnabled(id != res::ID_ARTICLE_RENAME);
          return update;
        },
        Qt::WidgetWithChildrenShortcut);
    commands.addPopup(res::panePopup("Article"));
    QToolBar bar;
    commands.fillToolBar(bar, res::toolbar(res::IDR_ARTICLE_TOOLBAR).buttons);
    commands.applyAccelerators(res::accelerators(res::IDR_ARTICLE_ACCELERATORS));

    QCOMPARE(commands.actions().size(), size_t{11});
    QAction* property = commands.find(res::ID_ARTICLE_DATABASE_PROPERTY);
    QVERIFY(property != nullptr);
    // The menu text carries its key after a tab, while the tool tip has the title alone.
    QCOMPARE(property->text(), QStringLiteral("Database Property...\tAlt+Enter"));
    QCOMPARE(property->toolTip(), QStringLiteral("Database Property..."));
    // Qt treats Return on the main keyboard and Enter on the keypad as different keys, so one
    // accelerator binds both.
    QCOMPARE(property->shortcuts(), (QList<QKeySequence>{QKeySequence("Alt+Return"), QKeySequence("Alt+Enter")}));
    QCOMPARE(property->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    QVERIFY(pane.actions().contains(property));

    QStringList buttons;
    for (QAction* action : bar.actions())
      buttons << (action->isSeparator() ? QStringLiteral("-") : QString::number(commandIdOf(action)));
    QStringList expected;
    // An id of 0 in the table stands for a separator. Writing both sides as text compares order
    // and separators in one step.
    for (int id : res::toolbar(res::IDR_ARTICLE_TOOLBAR).buttons)
      expected << (id == 0 ? QStringLiteral("-") : QString::number(id));
    QCOMPARE(buttons, expected);
    QCOMPARE(bar.actions().front(), commands.find(res::ID_NEW_ARTICLE_DATABASE));

    commands.updateStates();
    QVERIFY(!commands.find(res::ID_ARTICLE_RENAME)->isEnabled());
    QVERIFY(commands.find(res::ID_ARTICLE_FIND)->isEnabled());
    commands.find(res::ID_ARTICLE_FIND)->trigger();
    // Exactly one id shows that updating the states triggered nothing.
    QCOMPARE(triggered, std::vector<int>{res::ID_ARTICLE_FIND});
  }

  void menuBarIsBuiltFromTheResource() {
    m_frame->buildMenuBar(res::menu(res::IDR_QUIREVAULT_TYPE));
    const QList<QAction*> popups = m_frame->menuBar()->actions();
    QStringList titles;
    for (QAction* popup : popups) titles << popup->text();
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "Forma&t", "&View", "&Help"}));
    const QList<QAction*> fileItems = popups.front()->menu()->actions();
    // Separators are actions too and are counted among the seven, as index 2 shows.
    QCOMPARE(fileItems.size(), 7);
    QCOMPARE(commandIdOf(fileItems.at(1)), res::ID_FILE_SAVE);
    QCOMPARE(fileItems.at(1)->text(), QStringLiteral("&Save\tCtrl+S"));
    QVERIFY(fileItems.at(2)->isSeparator());
    // The status tip is read from the frame's action for the command id, not from the menu item.
    QCOMPARE(m_frame->commandAction(res::ID_FILE_SAVE)->statusTip(), QStringLiteral("Save the active document"));
  }

  void newTabsArePlacedFirstAndTheTitleFollowsTheActiveDocument() {
    Document* first = open();
    first->setTitle(QStringLiteral("one"));
    Document* second = open();
    second->setTitle(QStringLiteral("two"));
    QCOMPARE(m_frame->tabBar()->count(), 2);
    // The newest tab goes to index 0, so "one", opened first, has moved to index 1.
    QCOMPARE(m_frame->tabBar()->tabText(0), QStringLiteral("two"));
    QCOMPARE(m_frame->tabBar()->currentIndex(), 0);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Brenwick Quirevault 2009 Atelier Edition - two"));
    // The tab bar and the sub-windows stay in step after the move.
    m_frame->tabBar()->setCurrentIndex(1);
    // Selecting tab 1 must activate the window whose tab was moved there. If the tabs and windows
    // kept separate orders, the other document would become active.
    QCOMPARE(m_frame->activeDocument(), first);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Brenwick Quirevault 2009 Atelier Edition - one"));
  }

  void privateMessagesArePostedToTheGuiThread() {
    QThread* handledOn = nullptr;
    QString received;
    m_frame->privateMessages().on(res::WM_OPEN_RFC_FILE, [&](const PrivateMessageEvent& m) {
      handledOn = QThread::currentThread();
      received = m.wParam().toString();
      return qintptr{7};
    });
    MdiFrame* frame = m_frame.get();
    std::unique_ptr<QThread> worker(QThread::create(
        [frame] { postPrivateMessage(frame, res::WM_OPEN_RFC_FILE, QStringLiteral("/tmp/rfc1.txt")); }));
    worker->start();
    // Once the worker has ended, the message is certainly posted. This thread has not processed
    // events since, so nothing can have been received yet.
    worker->wait();
    QVERIFY(received.isEmpty());  // posted, not handled on the worker
    // Delivers just this event type to the frame, on the calling thread, without running an event
    // loop.
    QCoreApplication::sendPostedEvents(frame, res::WM_OPEN_RFC_FILE);
    QCOMPARE(received, QStringLiteral("/tmp/rfc1.txt"));
    QCOMPARE(handledOn, QThread::currentThread());
    // Sending is synchronous and hands back the handler's result, 7. A message without a handler
    // gives 0.
    QCOMPARE(sendPrivateMessage(frame, res::WM_OPEN_RFC_FILE, QStringLiteral("x")), qintptr{7});
    QCOMPARE(sendPrivateMessage(frame, res::WM_USER + 5), qintptr{0});
  }

 private:
  // Owns the templates that m_template points into. cleanup() empties it after the frame is gone.
  std::vector<std::unique_ptr<DocumentTemplate>> m_templates;
};

// The class is defined only in this source file, so other code gets the test through this function
// as a plain QObject.
std::unique_ptr<QObject> makeCommandRoutingTest() { return std::make_unique<CommandRoutingTest>(); }

}  // namespace qvtest

#include "CommandRouting_test.moc"

// Message boxes: scripted answers, default answers, and boxes asked for on a worker
// thread, which run on the GUI thread.
#include "framework/CommandActions.h"
#include "framework/MessageService.h"
#include "framework/PopupMenus.h"
#include "resources/ResourceIds.h"
#include "tests/framework/FrameworkTests.h"

#include <QMenu>
#include <QThread>
#include <QtTest/QTest>

#include <atomic>

using namespace framework;

namespace qvtest {

// Drives message boxes and popup menus through ScriptedMessages and ScriptedPopups, which take
// over while they are in scope: queued answers go in, a record of what was shown comes out. With
// no script, a box in this run answers itself. A box shown from a worker holds that worker until
// the GUI thread answers, so the slot has to keep handling events meanwhile. A posted box does not
// wait, and appears when posted events are next delivered.
class MessageTest : public QObject {
  Q_OBJECT

 private slots:
  void scriptedBoxesAreRecordedAndAnsweredInOrder() {
    ScriptedMessages messages;
    messages.answer(QMessageBox::No);
    messages.answer(QMessageBox::Yes);
    // With an empty queue this box would answer Yes, its first button, so No can only have come
    // from the script.
    QCOMPARE(MessageService::show(QStringLiteral("first?"), QMessageBox::Yes | QMessageBox::No), QMessageBox::No);
    QCOMPARE(MessageService::show(QStringLiteral("second?"), QMessageBox::Yes | QMessageBox::No), QMessageBox::Yes);
    QCOMPARE(MessageService::showString(res::IDS_RFC_NOT_FOUND, QMessageBox::Ok, MessageIcon::Error),
             QMessageBox::Ok);  // queue empty: the default button
    QCOMPARE(messages.texts(),
             (QStringList{"first?", "second?", "Sorry, Brenwick Quirevault cannot find the specify RFC document."}));
    QCOMPARE(messages.shown().back().icon, MessageIcon::Error);
  }

  void defaultAnswerIsTheDefaultButtonElseTheFirst_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << int(QMessageBox::Ok) << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
    QTest::newRow("yes no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::NoButton)
                            << int(QMessageBox::Yes);
    // The same two buttons as the row above, but the named default wins: No instead of Yes.
    QTest::newRow("default no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
                                << int(QMessageBox::No);
  }
  void defaultAnswerIsTheDefaultButtonElseTheFirst() {
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, answer);
    // Neither scripted nor shown: the offscreen run answers at once.
    QCOMPARE(int(MessageService::show(QStringLiteral("question"), QMessageBox::StandardButtons(buttons),
                                      MessageIcon::Default, QMessageBox::StandardButton(defaultButton))),
             answer);
  }

  void aWorkerThreadWaitsForTheGuiThreadToAnswer() {
    ScriptedMessages messages;
    messages.answer(QMessageBox::Cancel);
    // Zero is QMessageBox::NoButton, which neither button of this box returns, so it can stand for
    // "not answered yet".
    std::atomic<int> answer{0};
    std::unique_ptr<QThread> worker(QThread::create([&answer] {
      answer = MessageService::show(QStringLiteral("from the worker"), QMessageBox::Ok | QMessageBox::Cancel);
    }));
    worker->start();
    // Runs the event loop while it checks, which lets the GUI thread answer. Calling wait() at
    // this point would deadlock: the worker waits for the GUI thread, and the GUI thread for the
    // worker.
    QTRY_VERIFY(answer.load() != 0);
    // The answer is stored before the thread has quite ended, and a QThread must not be destroyed
    // while it runs.
    worker->wait();
    QCOMPARE(answer.load(), int(QMessageBox::Cancel));
    QCOMPARE(messages.answeredOnGuiThread(), std::vector<bool>{true});
  }

  void postedBoxesShowLaterOnTheGuiThread() {
    ScriptedMessages messages;
    std::unique_ptr<QThread> worker(QThread::create([] {
      MessageService::post({QStringLiteral("posted"), QMessageBox::Ok, {}, {}, {}});
    }));
    worker->start();
    // A plain wait is enough here, since post() returns without an answer. It handles no GUI
    // events, so the box is still pending at the next check.
    worker->wait();
    QVERIFY(messages.shown().empty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(messages.texts(), QStringList{"posted"});
    QCOMPARE(messages.answeredOnGuiThread(), std::vector<bool>{true});
  }

  void scriptedPopupsRecordTheMenuAndChooseByCommand() {
    QMenu menu;
    QAction* floating = makeCommandAction(res::ID_PANE_FLOATING, &menu);
    floating->setText(QStringLiteral("&Floating"));
    floating->setCheckable(true);
    floating->setChecked(true);
    QAction* autoHide = makeCommandAction(res::ID_PANE_AUTOHIDE, &menu);
    autoHide->setEnabled(false);
    menu.addAction(floating);
    menu.addSeparator();
    menu.addAction(autoHide);
    ScriptedPopups popups;
    popups.choose(res::ID_PANE_AUTOHIDE);  // disabled: cannot be chosen
    popups.choose(res::ID_PANE_FLOATING);
    // The disabled command is used up by this call and gives nothing; it does not block the queue,
    // so the next call gets Floating.
    QCOMPARE(PopupMenus::exec(menu, {}), nullptr);
    QCOMPARE(PopupMenus::exec(menu, {}), floating);
    QCOMPARE(PopupMenus::exec(menu, {}), nullptr);  // queue empty: nothing chosen
    QCOMPARE(popups.offered().size(), size_t{3});
    // The menu holds three entries, but the separator is not recorded, which leaves Floating in
    // front and Auto Hide at the back.
    QCOMPARE(popups.offered().front().size(), size_t{2});
    QVERIFY(popups.offered().front().front().checked);
    QVERIFY(!popups.offered().front().back().enabled);
  }
};

std::unique_ptr<QObject> makeMessageTest() { return std::make_unique<MessageTest>(); }

}  // namespace qvtest

#include "Messages_test.moc"

// The update dialog driven by the engine against a loopback update server: the check, the
// prompt, the run with its progress, the outcome and the idle step.

#include "updater/widgets/CUpdaterDlg.h"

#include "framework/MessageService.h"
#include "platform/DesktopServices.h"
#include "platform/Registry.h"
#include "tests/support/LoopbackServers.h"
#include "tests/support/RecordingScript.h"
#include "tests/support/StandardErrorCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/updater/widgets/GlyphCoverage.h"
#include "tests/updater/widgets/UpdateSite.h"
#include "tests/updater/widgets/UpdaterWidgetsTests.h"
#include "updater/CDoUpdate.h"
#include "updater/CUpdateConfig.h"
#include "updater/EndingSignals.h"
#include "updater/ExitStatus.h"
#include "updater/UserMessages.h"
#include "updater/widgets/CListCtrlX.h"
#include "updater/widgets/CPromptDialog.h"
#include "updater/widgets/CRollbackDlg.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <atomic>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace updatertest {
namespace {

// Holds the worker that shows a box until the run is asked to stop.
class HoldingMessages : public updater::UserMessages {
 public:
  // interruption_requested() reads the flag of the thread that calls it, so the loop reacts only
  // when show() runs on the interrupted worker. It neither clears the flag nor throws, and
  // std::this_thread::sleep_for is no Boost interruption point, so the box returns Ok normally
  // with the request still pending for its caller. The one-minute limit lets the thread go even if
  // nobody interrupts it.
  updater::MessageAnswer show(const updater::UserMessage&) override {
    held = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!boost::this_thread::interruption_requested() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return updater::MessageAnswer::Ok;
  }
  // Written by the worker and polled by the test's thread, hence atomic. Once true, the run is
  // known to be standing inside a box.
  std::atomic<bool> held{false};
};

// QtTest runs each private slot as a test of its own, with init() before and cleanup() after it,
// so every test starts with a new site and controller and no dialog. The dialog does its work from
// timers and posted messages, so most steps here wait with QTRY_ macros, which keep the event loop
// turning.
class UpdaterDlgTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UpdateSite> m_site;
  // Declared before the dialog because the dialog is built on a reference to the controller and
  // must be destroyed first.
  std::unique_ptr<CDoUpdate> m_controller;
  std::unique_ptr<CUpdaterDlg> m_dialog;
  // Counts the calls of the end handler over all dialogs of one test. Tests that make several
  // dialogs either reset it for each round or compare the running total.
  int m_ends = 0;

  // Replaces the current dialog. The new one is constructed before the assignment destroys the old
  // one, so for a moment both exist on the same controller, and a reference returned by an earlier
  // call is dangling afterwards.
  CUpdaterDlg& makeDialog(const CUpdateConfig& config) {
    m_dialog = std::make_unique<CUpdaterDlg>(*m_controller, config, m_site->module());
    m_dialog->SetEndHandler([this] { ++m_ends; });
    return *m_dialog;
  }

  // Answers the next prompt with `answer` once it is up.
  static void answerPrompt(const std::function<void(CPromptDialog&)>& answer) {
    // The prompt is modal and blocks the code that opened it, so it has to be answered from inside
    // its own event loop, where a timer still fires. Call this before anything that can open the
    // prompt.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
      if (auto* prompt = qobject_cast<CPromptDialog*>(QApplication::activeModalWidget())) {
        // The timer has no parent, so this is what frees it. Deletion is deferred because the code
        // is running in a slot of that same timer.
        poll->deleteLater();
        answer(*prompt);
      }
    });
    poll->start(10);
  }

 private slots:
  void init() {
    m_site = std::make_unique<UpdateSite>();
    m_controller = std::make_unique<CDoUpdate>();
    m_ends = 0;
  }
  // QtTest also calls this after a failed test, which may have left its function early. The order
  // follows the references: the dialog uses the controller, and both were working on the site's
  // folders.
  void cleanup() {
    m_dialog.reset();
    m_controller.reset();
    m_site.reset();
  }

  void startsHiddenAndAFullRunUpdatesEveryFileThenEnds() {
    const auto product = m_site->addProduct("Alpha");
    CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='0' showform='' trayicon=''",
                                                       "caption='Quirevault Updater' trayicontitle='Updater'"));
    QVERIFY(dialog.isHidden());
    QVERIFY(dialog.CheckTimer()->isActive());
    // The first check hangs on this one-second timer, which cannot fire before the event loop
    // runs. That leaves time to install the prompt's answer below.
    QCOMPARE(dialog.CheckTimer()->interval(), 1000);
    QCOMPARE(dialog.windowTitle(), QString("Quirevault Updater"));
    framework::ScriptedMessages boxes;
    answerPrompt([](CPromptDialog& prompt) { QTest::mouseClick(prompt.ViewAllButton(), Qt::LeftButton); });
    // Waiting here turns the event loop: the timer starts the check, the check opens the prompt,
    // the helper clicks View All, and the list is filled with one row for each of the product's
    // two files.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.FileList()->topLevelItemCount() == 2, 20000);
    // Shown after the prompt (showform is neither "none" nor "updating"), with the balloon.
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.IsTrayIconShown());
    QCOMPARE(dialog.BalloonTitle(), QString("Updater"));
    QVERIFY(dialog.BalloonText().startsWith("New version is detected"));
    QCOMPARE(dialog.FileList()->topLevelItem(0)->text(0), QString("bin/tool"));
    // The second column holds the size of the new file in bytes, not that of the installed one.
    QCOMPARE(dialog.FileList()->topLevelItem(0)->text(1), QString::number(std::string(UpdateSite::kNewContent).size()));
    QVERIFY(dialog.ChangeLog()->toPlainText().contains("Fixed things"));

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    // With interval 0 the updater does not wait for another check, so the finished run itself
    // calls the end handler.
    QTRY_VERIFY_WITH_TIMEOUT(m_ends == 1, 30000);
    QCOMPARE(boxes.texts(), QStringList{"Updating completed."});
    QCOMPARE(dialog.ExitStatus(), int(updater::kExitDone));
    QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kNewContent));
    QCOMPARE(qvtest::readFile(product / "data" / "readme.txt"), std::string(UpdateSite::kNewContent));
    // The two progress values have different units: a row counts in percent, so 100 is a finished
    // file, while the total counts files, so 2 means both are done.
    QCOMPARE(dialog.FileList()->GetItemProgress(0), 100);
    QCOMPARE(dialog.TotalProgress()->value(), 2);
    // OK after the finished run starts nothing, and Cancel rolls nothing back.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(!m_controller->IsBusy());
    dialog.reject();
    QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kNewContent));
  }

  // Updates found and left alone end the updater with a status of their own, so a script
  // does not take them for "nothing to update".
  void updatesLeftUninstalledEndTheUpdaterAsDeclined() {
    const auto product = m_site->addProduct("Alpha");
    // Each case pairs an answer to the prompt with a step in the window, which is empty where the
    // prompt's answer alone ends the updater. The first case ends although its interval is 600, so
    // a declined prompt outweighs the wait for the next check.
    const struct {
      const char* name;
      const char* settings;
      std::function<void(CPromptDialog&)> answer;
      std::function<void(CUpdaterDlg&)> thenInTheWindow;
      const char* said;
    } cases[] = {
        {"do not prompt again", "interval='600' showform='none' trayicon='none'",
         [](CPromptDialog& prompt) { QTest::keyClick(&prompt, Qt::Key_Escape); }, [](CUpdaterDlg&) {},
         "Updater: updates are available; none was installed (do not prompt again).\n"},
        {"the window closed before OK", "interval='0' showform='' trayicon=''",
         [](CPromptDialog& prompt) { QTest::mouseClick(prompt.ViewAllButton(), Qt::LeftButton); },
         [](CUpdaterDlg& dialog) {
           QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), 20000);
           dialog.close();
         },
         "Updater: updates are available; none was installed (the window was closed).\n"},
    };
    for (const auto& c : cases) {
      // Made anew in each round, so the exact comparison below sees the output of one case only.
      qvtest::StandardErrorCapture errors;
      m_ends = 0;
      CUpdaterDlg& dialog = makeDialog(m_site->configure(c.settings));
      answerPrompt(c.answer);
      // Either condition will do, because the case answered with Escape can already have ended the
      // updater by the time this wait looks.
      QTRY_VERIFY_WITH_TIMEOUT(m_controller->GetItems().size() == 1 || m_ends == 1, 20000);
      c.thenInTheWindow(dialog);
      QTRY_VERIFY_WITH_TIMEOUT(m_ends == 1, 20000);
      QVERIFY2(dialog.HasEnded(), c.name);
      QVERIFY2(dialog.isHidden(), c.name);
      QCOMPARE(dialog.ExitStatus(), int(updater::kExitDeclined));
      QCOMPARE(errors.text(), std::string(c.said));
      // The old content is checked in each round, and it is also what lets the next case find the
      // same update again.
      QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kOldContent));
    }
  }

  void withForceAndShowformNoneTheRunStaysInTheBackground() {
    const auto product = m_site->addProduct("Alpha");
    // No OK is clicked in this test: with force='true' the run starts once the prompt is answered.
    CUpdaterDlg& dialog = makeDialog(
        m_site->configure("interval='0' showform='none' trayicon='updating' force='true'", "trayiconinfo='Busy'"));
    framework::ScriptedMessages boxes;
    // Looking at isVisible() only at the end would miss a window that was shown and hidden again,
    // so a timer samples it every 5 ms during the whole run.
    bool everShown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] { everShown = everShown || dialog.isVisible(); });
    watch.start(5);
    answerPrompt([](CPromptDialog& prompt) { QTest::mouseClick(prompt.ViewAllButton(), Qt::LeftButton); });
    QTRY_VERIFY_WITH_TIMEOUT(m_ends == 1, 30000);
    QVERIFY(!everShown);
    // Hidden: the completion box (131) is not shown; going idle removes the icon.
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(!dialog.IsTrayIconShown());
    QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kNewContent));
  }

  void nothingNewWaitsForTheIntervalCappedToWhatATimerHolds() {
    // The setting is in seconds and the timer in milliseconds: 600 becomes 600000, but 3000000
    // would become 3000000000, more than the 2147483647 a 32-bit int holds, so the longest allowed
    // wait is expected instead.
    for (const auto& [interval, expected] :
         std::vector<std::pair<std::string, int>>{{"600", 600000}, {"3000000", int(CUpdaterDlg::kLongestTimerMs)}}) {
      CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='" + interval + "' showform='none'"));
      // Called directly rather than through the one-second timer. With nothing to update the check
      // is over when the call returns, so the results can be compared without waiting.
      dialog.CheckForUpdates();
      QVERIFY(dialog.CheckTimer()->isActive());
      QCOMPARE(dialog.CheckTimer()->interval(), expected);
      QCOMPARE(m_ends, 0);
      // A second updater's "check" brings the check forward.
      QCOMPARE(dialog.OnInstanceMessage("check"), std::string());
      QTRY_COMPARE(dialog.CheckTimer()->interval(), expected);  // it ran and waits again
    }
    // A negative interval counts as 0: the updater ends after the check.
    CUpdaterDlg& ending = makeDialog(m_site->configure("interval='-5' showform='none'"));
    ending.CheckForUpdates();
    QCOMPARE(m_ends, 1);
  }

  // The status the updater ends with after a check: a server that could not be reached is
  // not "nothing to update"; without a display, updates end the updater instead of a
  // prompt nobody can answer.
  void theCheckThatEndsTheUpdaterGivesItsExitStatus() {
    // m_ends is not reset between the three dialogs of this test, so the expected totals are 1, 2
    // and 3.
    CUpdaterDlg& upToDate = makeDialog(m_site->configure("interval='0' showform='none'"));
    upToDate.CheckForUpdates();
    QCOMPARE(m_ends, 1);
    QCOMPARE(upToDate.ExitStatus(), int(updater::kExitDone));

    // This product is entered by hand instead of through addProduct() because its update URL must
    // lead to a loopback port on which no server was started. Nothing in this test removes the
    // entry before the last check.
    auto down = platform::RegistryKey::create(platform::RegistryHive::LocalMachine,
                                              "Software\\BWK Software\\Updater\\SoftwareList\\Down");
    down.writeString("Name", "Down");
    down.writeString("UpdateURL", "http://127.0.0.1:" + std::to_string(rfctest::freeLoopbackPort()) + "/filelist.xml");
    down.writeString("InstallPath", (m_site->root() / "down").string());
    down.writeString("IconFile", "down.png");
    CUpdaterDlg& unreachable = makeDialog(m_site->configure("interval='0' showform='none'"));
    unreachable.CheckForUpdates();
    QCOMPARE(m_ends, 2);
    QCOMPARE(unreachable.ExitStatus(), int(updater::kExitServerUnreachable));

    const auto product = m_site->addProduct("Alpha");
    // With these settings and a display, the check would open the prompt and the updater would
    // stay alive for 600 seconds. Only SetWithoutDisplay() makes it end here.
    CUpdaterDlg& withoutDisplay = makeDialog(m_site->configure("interval='600' showform=''"));
    withoutDisplay.SetWithoutDisplay(true);
    bool prompted = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&prompted] {
      // A prompt would block CheckForUpdates() in its modal loop. Rejecting it lets the call
      // return, so a wrong prompt shows up as a failed check of the flag rather than as a test
      // that hangs.
      if (auto* prompt = qobject_cast<CPromptDialog*>(QApplication::activeModalWidget())) {
        prompted = true;
        prompt->reject();
      }
    });
    watch.start(10);
    withoutDisplay.CheckForUpdates();
    QCOMPARE(m_ends, 3);
    QVERIFY(!prompted);
    QCOMPARE(withoutDisplay.ExitStatus(), int(updater::kExitNeedsDisplay));
    QVERIFY(withoutDisplay.isHidden());
    QVERIFY(!withoutDisplay.CheckTimer()->isActive());
    QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kOldContent));
  }

  void exitFromASecondUpdaterEndsTheDialog() {
    CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='600' showform='none'"));
    // The answer goes back to the second updater at once, while the end follows through the event
    // loop. The later wait of 50 ms makes sure that the end handler is not called a second time.
    QCOMPARE(dialog.OnInstanceMessage("exit"), std::string("exit"));
    QTRY_COMPARE(m_ends, 1);
    QVERIFY(!dialog.CheckTimer()->isActive());
    QTest::qWait(50);
    QCOMPARE(m_ends, 1);
  }

  void cancelDuringARunStopsItAndUndoesWhatItReplaced() {
    const auto product = m_site->addProduct("Alpha");
    // The pre-action asks for a message box in the middle of the run. With HoldingMessages
    // answering it, the run stops at a known point, and the test can cancel it there without
    // depending on timing.
    m_site->serve("Fixed things", {}, "<pre-action><action type='msgbox'>Wait</action></pre-action>");
    HoldingMessages holding;
    // Set before the run starts, since the worker asks for its box through this object. The
    // controller gets a pointer to a local, so it has to be taken back before the function ends.
    m_controller->SetMessages(&holding);
    CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='600' showform='' trayicon=''"));
    framework::ScriptedMessages boxes;
    answerPrompt([](CPromptDialog& prompt) { QTest::mouseClick(prompt.ViewAllButton(), Qt::LeftButton); });
    QTRY_VERIFY_WITH_TIMEOUT(dialog.FileList()->topLevelItemCount() == 2, 20000);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(!dialog.OkButton()->isEnabled());
    QVERIFY(dialog.CancelButton()->isEnabled());
    // The first file is in place and backed up; the second one's box holds the worker.
    QTRY_VERIFY_WITH_TIMEOUT(holding.held.load(), 20000);
    // The bar is brought up to date through the event loop and may lag behind the worker, hence
    // the wait. The value 1 stands for one of two files.
    QTRY_COMPARE(dialog.TotalProgress()->value(), 1);
    QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kNewContent));

    // The interruption releases HoldingMessages::show(), and the click returns only after the
    // worker has stopped and the files are restored. That is why the checks that follow need no
    // waiting.
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QVERIFY(!m_controller->IsBusy());
    QCOMPARE(dialog.TotalProgress()->value(), 0);
    QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kOldContent));
    QCOMPARE(qvtest::readFile(product / "data" / "readme.txt"), std::string(UpdateSite::kOldContent));
    QVERIFY(dialog.OkButton()->isEnabled());
    QVERIFY(!dialog.CancelButton()->isEnabled());
    QVERIFY(dialog.isVisible());  // idle under any showform but "none" and "updating"
    // The cancelled run puts the dialog back to waiting for its next check, 600 s or 600000 ms
    // away, and does not end the updater.
    QCOMPARE(dialog.CheckTimer()->interval(), 600000);
    QCOMPARE(m_ends, 0);
    // Gives messages that the stopped run may still have queued the time to arrive, so that a late
    // completion box would be seen.
    QTest::qWait(100);
    QVERIFY(!boxes.texts().contains("Updating completed."));
    m_controller->SetMessages(nullptr);
  }

  // A run stopped on the way ends an updater that checks once with its own status: it is
  // neither done nor failed, and what it replaced is back.
  void aStoppedRunThatEndsTheUpdaterSaysItWasCancelled() {
    const auto product = m_site->addProduct("Alpha");
    m_site->serve("Fixed things", {}, "<pre-action><action type='msgbox'>Wait</action></pre-action>");
    // Both ways of stopping must lead to the same status and the same restored file. They differ
    // only in the reason written to standard error.
    const std::pair<std::function<void(CUpdaterDlg&)>, std::string> stops[] = {
        {[](CUpdaterDlg& dialog) { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); },
         "Updater: the update was cancelled; the files it had replaced were put back.\n"},
        {[](CUpdaterDlg& dialog) { QCOMPARE(dialog.OnInstanceMessage("exit"), std::string("exit")); },
         "Updater: asked to exit by another updater; the running update was stopped and undone.\n"},
    };
    for (const auto& [stop, said] : stops) {
      HoldingMessages holding;
      m_controller->SetMessages(&holding);
      m_ends = 0;
      // Interval 0 is what makes the stopped run end the updater; with 600, as in the test above,
      // Cancel leaves it waiting.
      CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='0' showform='' trayicon=''"));
      framework::ScriptedMessages boxes;
      answerPrompt([](CPromptDialog& prompt) { QTest::mouseClick(prompt.ViewAllButton(), Qt::LeftButton); });
      QTRY_VERIFY_WITH_TIMEOUT(dialog.FileList()->topLevelItemCount() == 2, 20000);
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(holding.held.load(), 20000);
      // Started only once the run is held, so the text compared below is what the stop itself
      // writes.
      qvtest::StandardErrorCapture errors;
      stop(dialog);
      QTRY_COMPARE(m_ends, 1);
      QCOMPARE(dialog.ExitStatus(), int(updater::kExitCancelled));
      QCOMPARE(errors.text(), said);
      QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kOldContent));
      // The dialog goes before the messages are detached, and both happen before `holding` leaves
      // its scope at the end of the round.
      m_dialog.reset();
      m_controller->SetMessages(nullptr);
    }
  }

  // SIGTERM, SIGINT and SIGHUP end the updater as a cancelled run ends: the running update
  // is stopped and what it replaced put back, the reason is said, and the status is the
  // signal's, 128 + its number, as a shell reports it.
  void aSignalDuringARunStopsItUndoesItAndEndsWithTheSignalsStatus() {
    const auto product = m_site->addProduct("Alpha");
    m_site->serve("Fixed things", {}, "<pre-action><action type='msgbox'>Wait</action></pre-action>");
    const std::pair<int, std::string> cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& [signal, name] : cases) {
      HoldingMessages holding;
      m_controller->SetMessages(&holding);
      m_ends = 0;
      CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='600' showform='' trayicon=''"));
      // The handler holds a reference to this round's dialog, so it is set up anew for each
      // signal.
      const updater::EndingSignals endings([&dialog](int number) { dialog.OnEndingSignal(number); });
      framework::ScriptedMessages boxes;
      answerPrompt([](CPromptDialog& prompt) { QTest::mouseClick(prompt.ViewAllButton(), Qt::LeftButton); });
      QTRY_VERIFY_WITH_TIMEOUT(dialog.FileList()->topLevelItemCount() == 2, 20000);
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(holding.held.load(), 20000);
      QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kNewContent));
      qvtest::StandardErrorCapture errors;
      ::kill(::getpid(), signal);
      ::kill(::getpid(), signal);  // a second one while the first is handled changes nothing
      QTRY_COMPARE(m_ends, 1);
      QTest::qWait(50);
      QCOMPARE(m_ends, 1);
      // On Linux this gives 143 for SIGTERM (15), 130 for SIGINT (2) and 129 for SIGHUP (1).
      QCOMPARE(dialog.ExitStatus(), 128 + signal);
      QCOMPARE(errors.text(), "Updater: ended by " + name + "; the running update was stopped and undone.\n");
      QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kOldContent));
      QVERIFY(!m_controller->IsBusy());
      m_dialog.reset();
      m_controller->SetMessages(nullptr);
    }
  }

  void aFailedProductIsReportedEvenWhileHidden() {
    qvtest::StandardErrorCapture errors;
    const auto product = m_site->addProduct("Alpha");
    m_site->serve("Fixed things", "0123456789abcdef0123456789abcdef");  // the served files do not match
    CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='0' showform='none' trayicon='none' force='true'"));
    framework::ScriptedMessages boxes;
    answerPrompt([](CPromptDialog& prompt) { QTest::mouseClick(prompt.ViewAllButton(), Qt::LeftButton); });
    QTRY_VERIFY_WITH_TIMEOUT(m_ends == 1, 30000);
    QVERIFY(dialog.isHidden());
    // A hidden dialog keeps the completion box to itself, as the background run above shows, but a
    // failure is still put in front of the user. It has to be the last box of the run.
    QCOMPARE(boxes.texts().back(), QString("Several update items are failed."));
    QVERIFY(!boxes.texts().contains("Updating completed."));
    QCOMPARE(boxes.shown().back().icon, framework::MessageIcon::Warning);
    QCOMPARE(qvtest::readFile(product / "bin" / "tool"), std::string(UpdateSite::kOldContent));
    // A script learns that files failed, and which.
    QCOMPARE(dialog.ExitStatus(), int(updater::kExitFailed));
    const std::string said = errors.text();
    // Only the start of each file's line is compared, up to the colon, because the reason that
    // follows is not fixed here.
    QVERIFY2(said.find("Updater: the update ended, and these files could not be installed; the others are in "
                       "place:\n  bin/tool was not installed: ") != std::string::npos,
             said.c_str());
    QVERIFY2(said.find("\n  data/readme.txt was not installed: ") != std::string::npos, said.c_str());
  }

  void withoutATrayViewingTheUpdatesShowsTheDialogWhateverTheFormPolicy() {
    // A precondition of the test: with a tray present, showform='none' could leave the dialog
    // hidden and the expectation below would not apply.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    m_site->addProduct("Alpha");
    CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='600' showform='none' trayicon=''"));
    // Enter in the prompt views all.
    answerPrompt([](CPromptDialog& prompt) { QTest::keyClick(&prompt, Qt::Key_Return); });
    QTRY_VERIFY_WITH_TIMEOUT(dialog.FileList()->topLevelItemCount() == 2, 20000);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.OkButton()->isEnabled());
    QCOMPARE(m_ends, 0);
  }

  void everyTextOfTheDialogsHasAGlyphInItsFont() {
    // The check sees a character that no font draws.
    const QString unknown = QString::fromUcs4(U"\U0010FFFD");
    // The result leaves out the drawable "a" and returns the other character, so the helper is
    // shown to tell the two apart before its empty results are relied on.
    QCOMPARE(charactersWithoutGlyph("a" + unknown, QApplication::font()), unknown);

    CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='600'", "caption='Quirevault Updater'"));
    CPromptDialog prompt(*m_controller, m_site->module());
    CRollbackDlg rollback(m_site->module());
    // The element type is spelled out because the three pointers have different types, from which
    // a braced list cannot deduce a common one. The windows are never shown; their texts are read
    // from the widgets.
    for (const QWidget* window : std::initializer_list<const QWidget*>{&dialog, &prompt, &rollback}) {
      const QStringList failures = textsWithoutGlyphs(*window);
      QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }
  }

  void theTrayIconShowsTheHiddenDialogAndAboutCallsTheLibrary() {
    CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='600' showform='none'"));
    // Desktops whose tray reports only Trigger must reach the dialog too.
    for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::Trigger}) {
      // The message is only posted, so the dialog handles it when processEvents() runs.
      framework::postPrivateMessage(&dialog, CUpdaterDlg::kTrayNotify, static_cast<int>(reason));
      QCoreApplication::processEvents();
      QCOMPARE(dialog.isVisible(), reason == QSystemTrayIcon::Trigger);
    }
    dialog.hide();
    framework::postPrivateMessage(&dialog, CUpdaterDlg::kTrayNotify, static_cast<int>(QSystemTrayIcon::DoubleClick));
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());

    const auto marker = m_site->root() / "about.txt";
    qputenv("QV_ABOUT_MARKER", QByteArray::fromStdString(marker.string()));
    QCOMPARE(dialog.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(dialog.actions().size(), 1);
    dialog.actions().front()->trigger();  // no libabout.so beside the updater: nothing
    QVERIFY(!std::filesystem::exists(marker));
    // Copied while the dialog is alive. The second trigger finds it, so the library is looked up
    // each time the action is used and not once at construction.
    std::filesystem::copy_file(QV_ABOUT_LIBRARY, m_site->module() / "libabout.so");
    dialog.actions().front()->trigger();
    QCOMPARE(qvtest::readFile(marker), std::string("ShowAbout\n"));
    qunsetenv("QV_ABOUT_MARKER");
  }

  void changeLogLinksOpenOnlyForTheAllowedSchemes() {
    const QString html = CUpdaterDlg::ChangeLogHtml(
        "See http://example.org/a?x=1&y=2 now\r\n<b>bold</b> javascript:alert(1) file:///etc/passwd "
        "mailto:team@example.org FTP://files.example.org/x");
    // The ampersand must be escaped inside the attribute as well. The checks below add that a CR
    // LF pair becomes a single line break, that markup in the log is shown as text, and that a
    // scheme is matched in any case but kept as written.
    QVERIFY2(html.contains("<a href=\"http://example.org/a?x=1&amp;y=2\">"), qPrintable(html));
    QVERIFY(html.contains("<a href=\"mailto:team@example.org\">"));
    QVERIFY(html.contains("<a href=\"FTP://files.example.org/x\">"));
    QVERIFY(html.contains("now<br>&lt;b&gt;bold&lt;/b&gt;"));
    QVERIFY(!html.contains("href=\"javascript"));
    QVERIFY(!html.contains("href=\"file"));

    CUpdaterDlg& dialog = makeDialog(m_site->configure("interval='600'"));
    const auto folder = qvtest::freshFolder("opener");
    platform::setDesktopOpener(qvtest::writeRecordingScript(folder));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share"})
      dialog.OnLinkClicked(QUrl(refused));
    // A refused link should start nothing, and nothing can be waited for, so the script gets 100
    // ms in which a wrong launch would leave its record.
    QTest::qWait(100);
    QVERIFY(!std::filesystem::exists(folder / "record.txt"));
    dialog.OnLinkClicked(QUrl("https://example.org/notes?a=1&b=2"));
    QTRY_VERIFY(qvtest::recordedLines(folder).size() == 2);
    QCOMPARE(qvtest::recordedLines(folder)[1], std::string("https://example.org/notes?a=1&b=2"));
    // The opener is set for the whole process, so it is put back for the tests that run later.
    platform::setDesktopOpener({});
  }
};

}  // namespace

// The test class sits in an unnamed namespace, so other sources can create it only through this
// function.
std::unique_ptr<QObject> makeUpdaterDlgTest() { return std::make_unique<UpdaterDlgTest>(); }

}  // namespace updatertest

#include "CUpdaterDlg_test.moc"

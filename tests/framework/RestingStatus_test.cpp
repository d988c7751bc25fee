// The status bar's resting text: the idle text, or a running task's status, back after
// every prompt that shows over it.
#include "framework/RestingStatus.h"

#include "tests/framework/FrameworkTests.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QtTest/QTest>

namespace qvtest {

class RestingStatusTest : public QObject {
  Q_OBJECT

  // A prompt as the toolkit shows one: a status tip sent to the window, then an empty one.
  static void passPrompt(QMainWindow& window, const QString& prompt) {
    QStatusTipEvent show(prompt);
    QCoreApplication::sendEvent(&window, &show);
    QCOMPARE(window.statusBar()->currentMessage(), prompt);
    QStatusTipEvent gone{QString()};
    QCoreApplication::sendEvent(&window, &gone);
  }

 private slots:
  void thePromptGivesWayToTheIdleTextOrTheRunningTasksStatus() {
    QMainWindow window;
    QStatusBar* bar = window.statusBar();
    framework::RestingStatus& resting = framework::RestingStatus::of(*bar);
    QCOMPARE(&framework::RestingStatus::of(*bar), &resting);  // one per bar

    struct Step {
      const char* idle;      // nullptr: unchanged
      const char* activity;  // nullptr: unchanged
      const char* shown;     // before and after a prompt
    };
    const Step steps[] = {
        {"Ready", nullptr, "Ready"},
        {nullptr, "Fetching rfc20.txt from 127.0.0.1...", "Fetching rfc20.txt from 127.0.0.1..."},
        {"Idle", nullptr, "Fetching rfc20.txt from 127.0.0.1..."},  // the task's status wins
        {nullptr, "", "Idle"},
        {"", nullptr, ""},
    };
    for (const Step& step : steps) {
      if (step.idle != nullptr) resting.setIdleText(QString::fromLatin1(step.idle));
      if (step.activity != nullptr) resting.setActivity(QString::fromLatin1(step.activity));
      QCOMPARE(bar->currentMessage(), QString::fromLatin1(step.shown));
      passPrompt(window, QStringLiteral("Open a RFC document from local file system or remote server."));
      QCOMPARE(bar->currentMessage(), QString::fromLatin1(step.shown));
    }

    // A task that starts or ends while a prompt shows leaves the prompt alone.
    QStatusTipEvent prompt(QStringLiteral("Save"));
    QCoreApplication::sendEvent(&window, &prompt);
    resting.setActivity(QStringLiteral("Fetching"));
    QCOMPARE(bar->currentMessage(), QStringLiteral("Save"));
    QStatusTipEvent gone{QString()};
    QCoreApplication::sendEvent(&window, &gone);
    QCOMPARE(bar->currentMessage(), QStringLiteral("Fetching"));
  }
};

std::unique_ptr<QObject> makeRestingStatusTest() { return std::make_unique<RestingStatusTest>(); }

}  // namespace qvtest

#include "RestingStatus_test.moc"

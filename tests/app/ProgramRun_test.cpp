// The built program itself, started offscreen from a copy of its program folder (so no
// updater of the build is started): it creates the per-user config.xml from the default
// copy, writes the update address, and stays up.
#include "tests/app/AppTests.h"
#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QtTest/QTest>

namespace fs = std::filesystem;

namespace qvtest {

class ProgramRunTest : public QObject {
  Q_OBJECT

  // A copy of the program folder and a fresh per-user folder; `run` is set up to start
  // the copy offscreen with that folder as XDG_CONFIG_HOME.
  struct Installation {
    fs::path program;
    fs::path home;
  };
  static Installation install(const char* name, QProcess& run) {
    const fs::path root = qvtest::freshFolder(name);
    const Installation copy{root / "bin", root / "config"};
    fs::create_directories(copy.program);
    for (const char* file : {"quirevault", "config.xml", "UpdateConfig.xml"}) {
      fs::copy_file(qvtest::programFolder() / file, copy.program / file);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(copy.home.string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    run.setProcessEnvironment(environment);
    run.setProgram(QString::fromStdString((copy.program / "quirevault").string()));
    return copy;
  }

 private slots:
  void startsOnAFreshHomeAndStaysUp() {
    QProcess run;
    const Installation copy = install("program-run", run);
    run.start();
    QVERIFY(run.waitForStarted());
    const fs::path userConfig = copy.home / "Brenwick Quirevault" / "config.xml";
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(userConfig), 30000);
    QCOMPARE(readFile(userConfig), readFile(copy.program / "config.xml"));
    QVERIFY(readFile(copy.program / "UpdateConfig.xml").find("/qv/filelist_ae.xml") != std::string::npos);
    QCOMPARE(run.state(), QProcess::Running);
    run.kill();
    run.waitForFinished();
  }

  // An RFC named on the command line is the window the commands act on as soon as the
  // main window shows, as one opened later is: File and Edit offer its commands, Select
  // All and Copy take its text, and Close closes it. A probe loaded into the program
  // goes through the menus as a user would and reports what they offered.
  void aFileOnTheCommandLineIsTheWindowTheCommandsActOn() {
    QProcess run;
    const Installation copy = install("program-run-command-line", run);
    const fs::path rfc = copy.program.parent_path() / "rfc20.txt";
    fs::copy_file(qvtest::dataFolder() / "rfc" / "rfc20.txt", rfc);
    const fs::path report = copy.program.parent_path() / "menus.txt";
    QProcessEnvironment environment = run.processEnvironment();
    environment.insert("LD_PRELOAD", QV_MENU_PROBE);
    environment.insert("QV_MENU_PROBE_REPORT", QString::fromStdString(report.string()));
    run.setProcessEnvironment(environment);
    run.setArguments({QString::fromStdString(rfc.string())});
    run.start();
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QString text = QString::fromStdString(readFile(rfc));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the reader shows lines, not their ends
    const std::string title = "Brenwick Quirevault 2009 Atelier Edition";
    const std::string expected = "windows=1 title=" + title + " - rfc20.txt\n" + "File: Close=on Save=on\n" +
                                 "Edit: Copy=off Select All=on\n" + "after Select All, Edit: Copy=on Select All=on\n" +
                                 "after Copy, the clipboard holds " + std::to_string(text.size()) + " characters\n" +
                                 "after Close, windows=0 title=" + title + "\n";
    QCOMPARE(QString::fromStdString(readFile(report)), QString::fromStdString(expected));
  }

  // A file on the command line that cannot be opened ends the start before the window
  // shows and before the update address is written.
  void aCommandLineFileThatCannotOpenEndsTheProgram() {
    QProcess run;
    const Installation copy = install("program-run-failed-open", run);
    const std::string updateConfig = readFile(copy.program / "UpdateConfig.xml");
    run.setArguments({QString::fromStdString((copy.program / "gone.adb").string())});
    run.start();
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    QVERIFY(run.readAllStandardError().contains("Failed to open document."));
    QCOMPARE(readFile(copy.program / "UpdateConfig.xml"), updateConfig);
    QVERIFY(!fs::exists(copy.home / "Brenwick Quirevault" / "config.xml"));
  }
};

std::unique_ptr<QObject> makeProgramRunTest() { return std::make_unique<ProgramRunTest>(); }

}  // namespace qvtest

#include "ProgramRun_test.moc"

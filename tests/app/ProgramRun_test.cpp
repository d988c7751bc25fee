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

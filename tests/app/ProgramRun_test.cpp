// The built program itself, started offscreen from a copy of its program folder (so no
// updater of the build is started): it creates the per-user config.xml from the default
// copy, writes the update address, and stays up.
#include <QProcess>
#include <QtTest/QTest>

#include "tests/app/AppTests.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace apptest {

class ProgramRunTest : public QObject {
  Q_OBJECT

 private slots:
  void startsOnAFreshHomeAndStaysUp() {
    const fs::path root = qvtest::freshFolder("program-run");
    const fs::path program = root / "bin";
    const fs::path home = root / "config";
    fs::create_directories(program);
    for (const char* name : {"quirevault", "config.xml", "UpdateConfig.xml"}) {
      fs::copy_file(qvtest::programFolder() / name, program / name);
    }
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home.string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    run.setProcessEnvironment(environment);
    run.start(QString::fromStdString((program / "quirevault").string()), {});
    QVERIFY(run.waitForStarted());
    const fs::path userConfig = home / "Brenwick Quirevault" / "config.xml";
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(userConfig), 30000);
    QCOMPARE(readFile(userConfig), readFile(program / "config.xml"));
    QVERIFY(readFile(program / "UpdateConfig.xml").find("/qv/filelist_ae.xml") != std::string::npos);
    QCOMPARE(run.state(), QProcess::Running);
    run.kill();
    run.waitForFinished();
  }
};

QObject* makeProgramRunTest() { return new ProgramRunTest; }

}  // namespace apptest

#include "ProgramRun_test.moc"

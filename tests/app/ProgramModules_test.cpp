// The modules beside the built program, as the program loads them: each binds to what the
// program exports, and none carries a copy of the program's own code (a second copy of a
// library's static data, such as a meta-object or a singleton, in one process).
#include "articles/widgets/ArticleEditors.h"
#include "database/MySQLBackEnd.h"
#include "net/TlsTransport.h"
#include "tests/app/AppTests.h"
#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QSet>
#include <QtTest/QTest>

#include <algorithm>

namespace fs = std::filesystem;

namespace qvtest {

namespace {

const char* const kModules[] = {articles::kArticleEditorsModuleName, database::kMySQLModuleName, net::kTlsModuleName};

// The dynamic loader of the program (x86-64, as the crash library's dumps are).
const char kLoader[] = "/lib64/ld-linux-x86-64.so.2";

// Standard output and error of a finished run; "" with a failed test when it did not run.
QString runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {}) {
  QProcess run;
  if (!environment.isEmpty()) run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(program, arguments);
  if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit) {
    QTest::qFail(qPrintable(program + " did not run to its end"), __FILE__, __LINE__);
    return {};
  }
  return QString::fromLocal8Bit(run.readAll());
}

QString programPath(const char* file) { return QString::fromStdString((programFolder() / file).string()); }

// The source files compiled into a binary, from its debug information: the name that
// follows each compile unit's tag.
QSet<QString> compiledSources(const QString& binary) {
  const QString dump = runToEnd("readelf", {"--debug-dump=info", "--dwarf-depth=1", binary});
  QSet<QString> names;
  bool inUnit = false;
  for (const QString& line : dump.split('\n')) {
    if (line.contains("(DW_TAG_compile_unit)")) {
      inUnit = true;
    } else if (inUnit && line.contains("DW_AT_name")) {
      names.insert(line.section(": ", -1).trimmed());
      inUnit = false;
    }
  }
  return names;
}

}  // namespace

class ProgramModulesTest : public QObject {
  Q_OBJECT

 private slots:
  // The loader binds every symbol of the module into the program at once, as it would on
  // first use, without running either: a symbol the program lacks is named.
  void everyModuleBindsToTheProgram() {
    for (const char* module : kModules) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("LD_TRACE_LOADED_OBJECTS", "1");
      environment.insert("LD_BIND_NOW", "1");
      environment.insert("LD_WARN", "1");
      const QString output =
          runToEnd(kLoader, {"--preload", programPath(module), programPath("quirevault")}, environment);
      QVERIFY2(output.contains(programPath(module)), qPrintable(output));
      QVERIFY2(!output.contains("undefined symbol"), qPrintable(module + (": " + output)));
    }
  }

  void noModuleHoldsCodeOfTheProgram() {
    const QSet<QString> program = compiledSources(programPath("quirevault"));
    if (program.isEmpty()) QSKIP("the program was built without debug information");
    QVERIFY(
        std::any_of(program.begin(), program.end(), [](const QString& name) { return name.endsWith("app/main.cpp"); }));
    for (const char* module : kModules) {
      const QSet<QString> own = compiledSources(programPath(module));
      QVERIFY2(!own.isEmpty(), module);
      const QSet<QString> shared = QSet<QString>(own).intersect(program);
      QVERIFY2(shared.isEmpty(), qPrintable(module + (": " + QStringList(shared.values()).join(", "))));
    }
  }
};

std::unique_ptr<QObject> makeProgramModulesTest() { return std::make_unique<ProgramModulesTest>(); }

}  // namespace qvtest

#include "ProgramModules_test.moc"

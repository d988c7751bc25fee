// Opening books: RFC texts in the program's RFC reader, everything else with the desktop
// opener (a recording script here), from the tree and from the search results.
#include "books/widgets/CBookTreeView.h"
#include "framework/Application.h"
#include "framework/Document.h"
#include "framework/DocumentTemplate.h"
#include "framework/MessageService.h"
#include "panes/COfficeTreeCtrl.h"
#include "platform/DesktopServices.h"
#include "resources/ResourceIds.h"
#include "tests/books/widgets/BookPaneRig.h"
#include "tests/books/widgets/BookTests.h"
#include "tests/panes/ResultListAccess.h"
#include "tests/support/RecordingScript.h"
#include "tests/support/TestEnvironment.h"

#include <QPointer>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidgetItem>

#include <filesystem>

using booktest::BookPaneRig;
namespace fs = std::filesystem;

namespace {

// Finds the template by its resource id on each call. The rig's constructor registers that
// template, so a BookPaneRig has to be built before this is used; the callers use the result
// without a null check.
framework::DocumentTemplate* readerTemplate() {
  return framework::Application::instance()->documentManager().findTemplate(res::IDR_RFC_READER_TYPE);
}

// Leaves out documents that are already closing, because they can still be in the template's list
// until they are deleted.
QStringList openReaderPaths() {
  QStringList paths;
  for (framework::Document* document : readerTemplate()->documents())
    if (!document->isClosing()) paths << document->pathName();
  return paths;
}

void closeReaders() {
  // Copies the list first, since closing a document can change the template's own list in the
  // middle of the loop. The QPointers turn null if closing one document also deletes another.
  std::vector<QPointer<framework::Document>> documents(readerTemplate()->documents().begin(),
                                                       readerTemplate()->documents().end());
  for (const QPointer<framework::Document>& document : documents)
    if (document) document->closeDocument();
  // Objects given to deleteLater() normally wait for the event loop. Sending their events here
  // finishes the deletions before the test goes on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends the events in the order of a real double click: a press and a release that the view sees
// as a single click, then the double-click event and its release.
void doubleClickAt(QWidget* widget, QPoint position) {
  QTest::mousePress(widget, Qt::LeftButton, {}, position);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

// The opener is a recording script; each start writes its argument to its own record.
struct RecordedOpener {
  // Initialised before the constructor's body, which writes the script into it. The name carries
  // the running test function, so each test that records an opener has its own record folder.
  fs::path folder = qvtest::freshFolder(std::string(QTest::currentTestFunction()) + "-opener");
  RecordedOpener() { platform::setDesktopOpener(qvtest::writeRecordingScript(folder, 0, {}, "opener")); }
  // The opener setting belongs to the whole process. Clearing it keeps later tests from starting a
  // script of this test.
  ~RecordedOpener() { platform::setDesktopOpener({}); }
  // The argument the opener was started with, waiting for it; "" when it was not started.
  std::string waitForArgument() {
    // A start that never comes shows as "(0 arguments)" below.
    (void)QTest::qWaitFor([this] { return qvtest::recordedLines(folder).size() >= 2; }, 5000);
    const std::vector<std::string> lines = qvtest::recordedLines(folder);
    // Removing the record lets the same object serve several starts: the next wait cannot take the
    // old argument for a new one, and started() is false again.
    fs::remove(folder / "record.txt");
    // A good record has two lines, the second being the argument. Three lines would give "(2
    // arguments)", which equals no path, so the failed comparison shows the count.
    return lines.size() == 2 ? lines[1] : "(" + std::to_string(lines.size() - 1) + " arguments)";
  }
  // Looks only at this moment and does not wait. Where a start could come late, as with unknown
  // ids or a double click on a stage, the tests let 100 ms pass first.
  bool started() const { return fs::exists(folder / "record.txt"); }
};

// Sets an environment variable, or removes it (nullptr), for the life of the object.
class EnvironmentValue {
 public:
  // Whether the variable was set is kept apart from its value, since qgetenv() alone does not
  // clearly tell an unset variable from an empty one. Only the name's pointer is kept, so the name
  // must outlive the object; the callers pass literals.
  EnvironmentValue(const char* name, const char* value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
    m_old = qgetenv(name);
    if (value)
      qputenv(name, value);
    else
      qunsetenv(name);
  }
  ~EnvironmentValue() {
    if (m_had)
      qputenv(m_name, m_old);
    else
      qunsetenv(m_name);
  }
  // A copy would put the old value back when it is destroyed, while the first object is still
  // meant to hold the new one.
  EnvironmentValue(const EnvironmentValue&) = delete;
  EnvironmentValue& operator=(const EnvironmentValue&) = delete;

 private:
  const char* m_name;
  bool m_had;
  QByteArray m_old;
};

}  // namespace

class BookOpeningTest : public QObject {
  Q_OBJECT
 private slots:
  void rfcTextsOpenInTheReaderAndEverythingElseWithTheDesktop() {
    const fs::path folder = qvtest::freshFolder();
    const fs::path rfcText = qvtest::dataFolder() / "rfc" / "rfc2616.txt";
    // The file's name decides, not its content: all the files are copies of one RFC text. The
    // cases show that upper case counts too, that "rfc10xtxt" passes without a dot, that five
    // digits are too many, that "rfc" must begin the name, and that a folder called "rfc1" does
    // not help. The last two names would break if a shell split or expanded them.
    const struct {
      const char* relative;
      bool reader;
    } cases[] = {
        {"rfc2616.txt", true},        {"RFC868.TXT", true},
        {"rfc10xtxt", true},          {"rfc12345.txt", false},
        {"myrfc1.txt", false},        {"rfc1/notes.txt", false},
        {"-leading dash.pdf", false}, {"with 'quote' $(x).pdf", false},
    };
    std::vector<booktest::NodeSpec> nodes;
    for (const auto& c : cases) {
      // Needed for "rfc1/notes.txt", whose folder does not exist yet; for the other names the
      // folder is already there.
      fs::create_directories((folder / c.relative).parent_path());
      fs::copy_file(rfcText, folder / c.relative);
      // The nodes are added in the order of the cases, so their ids are 1 to 8 and the loop below
      // can simply count along.
      nodes.push_back({0, NODE_LEAF, (folder / c.relative).string()});
    }
    booktest::makeBookDatabase(folder / "open.bdb", nodes);
    BookPaneRig rig;
    rig.open(folder / "open.bdb");
    RecordedOpener opener;
    int id = 0;
    for (const auto& c : cases) {
      ++id;
      rig.pane->OpenBook(id);
      const QString path = QString::fromStdString((folder / c.relative).string());
      if (c.reader) {
        // Checked without waiting: the reader's document has to be open by the time OpenBook()
        // returns.
        QVERIFY2(openReaderPaths().contains(path), c.relative);
        QVERIFY2(!opener.started(), c.relative);
      } else {
        // An absolute path never starts with '-', so it goes to the opener as it is.
        QCOMPARE(opener.waitForArgument(), (folder / c.relative).string());
      }
    }
    // The documents belong to the application's template and not to the rig, so they would stay
    // open after it. The next test expects no open reader.
    closeReaders();
  }

  void anRfcTextTheReaderCannotLoadGoesToTheDesktopAndUnknownIdsDoNothing() {
    const fs::path folder = qvtest::freshFolder();
    // The text file itself is not created, only its path is stored. The name asks for the reader,
    // loading fails, and the path then goes to the desktop opener.
    booktest::makeBookDatabase(folder / "gone.bdb", {{0, NODE_LEAF, (folder / "rfc791.txt").string()}});
    BookPaneRig rig;
    rig.open(folder / "gone.bdb");
    RecordedOpener opener;
    rig.pane->OpenBook(1);
    QCOMPARE(opener.waitForArgument(), (folder / "rfc791.txt").string());
    QVERIFY(openReaderPaths().isEmpty());
    // The only book has id 1. 99 is past the end, and 0 is the parent number of top-level nodes,
    // not a node.
    rig.pane->OpenBook(99);
    rig.pane->OpenBook(0);
    QTest::qWait(100);
    QVERIFY(!opener.started());
  }

  void doubleClicksOpenBooksFromTheTreeAndFromTheResults() {
    const fs::path folder = qvtest::freshFolder();
    booktest::touch(folder / "manual.pdf");
    booktest::makeBookDatabase(folder / "click.bdb",
                               {{0, NODE_STAGE, "Stage"}, {1, NODE_LEAF, (folder / "manual.pdf").string()}});
    BookPaneRig rig;
    rig.open(folder / "click.bdb");
    RecordedOpener opener;
    QTreeWidget* tree = rig.pane->Tree();
    // visualItemRect() gives viewport coordinates, so the clicks are sent to the viewport and not
    // to the tree widget.
    doubleClickAt(tree->viewport(), tree->visualItemRect(rig.item("Stage")).center());
    QTest::qWait(100);
    QVERIFY(!opener.started());  // a stage only expands or collapses
    // The first stage is shown expanded when a database opens, so one double click collapses it.
    QVERIFY(!rig.item("Stage")->isExpanded());
    // The book under a collapsed stage has no rectangle to click on, so the stage has to be
    // expanded again first.
    rig.item("Stage")->setExpanded(true);
    doubleClickAt(tree->viewport(), tree->visualItemRect(rig.item("manual.pdf")).center());
    QCOMPARE(opener.waitForArgument(), (folder / "manual.pdf").string());

    // The capitals show that the search ignores case: "MAN" finds "manual.pdf".
    rig.findText = QStringLiteral("MAN");
    rig.run(res::ID_BOOK_FIND);
    const qvtest::ResultList list(rig.results);
    QCOMPARE(list->rowCount(), 1);
    // This double click reaches OpenBook() through the result opener that the rig sets on the
    // results view.
    doubleClickAt(list->viewport(), list->visualItemRect(list->item(0, 0)).center());
    QCOMPARE(opener.waitForArgument(), (folder / "manual.pdf").string());
  }

  void anOpenerThatFailsIsWaitedForOffTheGuiThreadAndNamesTheFile() {
    const fs::path folder = qvtest::freshFolder();
    const fs::path book = folder / "no viewer" / "manual.pdf";
    booktest::touch(book);
    booktest::makeBookDatabase(folder / "fail.bdb", {{0, NODE_LEAF, book.string()}});
    BookPaneRig rig;
    rig.open(folder / "fail.bdb");
    // Only the exit status differs between the cases: 3 has to bring a message, 0 must bring none.
    const struct {
      int exitStatus;
      bool told;
    } cases[] = {{3, true}, {0, false}};
    for (const auto& c : cases) {
      const fs::path openerFolder = qvtest::freshFolder();
      // The opener ends only when the test lets it (or after ten seconds): OpenBook must
      // return while it still runs.
      const fs::path release = openerFolder / "release";
      platform::setDesktopOpener(qvtest::writeRecordingScript(
          openerFolder, c.exitStatus,
          "i=0; while [ ! -e '" + release.string() + "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n",
          "opener"));
      framework::ScriptedMessages messages;
      rig.pane->OpenBook(1);
      // Two recorded lines prove that the opener has started and has its argument. It is still in
      // its waiting loop, because the release file does not exist yet, so no message can be due.
      QVERIFY(QTest::qWaitFor([&] { return qvtest::recordedLines(openerFolder).size() == 2; }, 5000));
      QVERIFY(messages.texts().isEmpty());
      booktest::touch(release);
      if (c.told) {
        QVERIFY(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, 10000));
        QCOMPARE(messages.texts(),
                 QStringList{"The desktop could not open the book:\n" + QString::fromStdString(book.string())});
        // The wait runs off the GUI thread, but the message itself has to be shown on it.
        QCOMPARE(messages.answeredOnGuiThread(), std::vector<bool>{true});
      } else {
        QTest::qWait(300);  // the opener has ended well by now; nothing may come
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join("|")));
      }
    }
    // No opener at all: told at once.
    platform::setDesktopOpener(folder / "no-opener");
    framework::ScriptedMessages messages;
    rig.pane->OpenBook(1);
    // No waiting here: a failure to start is reported before OpenBook() returns, unlike a bad exit
    // status, which is known only when the opener ends.
    QCOMPARE(messages.texts().size(), 1);
    // Only the beginning is compared; the reason in the brackets after the path is left open.
    QVERIFY2(messages.texts().front().startsWith("The desktop opener could not be started for the book:\n" +
                                                 QString::fromStdString(book.string()) + "\n("),
             qPrintable(messages.texts().front()));
    platform::setDesktopOpener({});
  }

  void anOpenerThatFailsAfterItsPaneIsGoneIsNotTold() {
    const fs::path folder = qvtest::freshFolder();
    const fs::path book = folder / "manual.pdf";
    booktest::touch(book);
    booktest::makeBookDatabase(folder / "gone.bdb", {{0, NODE_LEAF, book.string()}});
    const fs::path release = folder / "release";
    // The script makes this file as its last step before it exits with 3, so the test can tell
    // when the opener is done.
    const fs::path ended = folder / "ended";
    platform::setDesktopOpener(
        qvtest::writeRecordingScript(folder, 3,
                                     "i=0; while [ ! -e '" + release.string() +
                                         "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                         "touch '" +
                                         ended.string() + "'\n",
                                     "opener"));
    // Declared outside the block so that it outlives the rig and still catches a message that
    // comes after the pane is gone.
    framework::ScriptedMessages messages;
    {
      BookPaneRig rig;
      rig.open(folder / "gone.bdb");
      rig.pane->OpenBook(1);
      QVERIFY(QTest::qWaitFor([&] { return qvtest::recordedLines(folder).size() == 2; }, 5000));
    }
    // Released only after the block has destroyed the rig, so the failure is certain to come when
    // there is no pane left.
    booktest::touch(release);
    QVERIFY(QTest::qWaitFor([&] { return fs::exists(ended); }, 10000));
    QTest::qWait(500);  // the failure is known by now; nothing may come
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join("|")));
    platform::setDesktopOpener({});
  }

  void theRealDesktopOpenerWithoutAnApplicationForTheTypeIsTold() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) QSKIP("xdg-open is not installed");
    const fs::path folder = qvtest::freshFolder();
    const fs::path book = folder / "manual.pdf";
    booktest::touch(book);
    booktest::makeBookDatabase(folder / "real.bdb", {{0, NODE_LEAF, book.string()}});
    // A desktop that knows no application: empty data and configuration folders, no known
    // desktop session, and a browser (its last resort) that does not exist.
    const std::string empty = (folder / "empty").string();
    const std::string missingBrowser = (folder / "no-browser").string();
    // Each element changes one variable at once and puts it back when the array goes at the end of
    // the test, also when a check returns early.
    EnvironmentValue values[] = {{"XDG_DATA_HOME", empty.c_str()},      {"XDG_DATA_DIRS", empty.c_str()},
                                 {"XDG_CONFIG_HOME", empty.c_str()},    {"XDG_CONFIG_DIRS", empty.c_str()},
                                 {"BROWSER", missingBrowser.c_str()},   {"XDG_CURRENT_DESKTOP", nullptr},
                                 {"DESKTOP_SESSION", nullptr},          {"KDE_FULL_SESSION", nullptr},
                                 {"GNOME_DESKTOP_SESSION_ID", nullptr}, {"MATE_DESKTOP_SESSION_ID", nullptr}};
    Q_UNUSED(values);
    // An empty path selects the default opener, here xdg-open, instead of a script.
    platform::setDesktopOpener({});
    BookPaneRig rig;
    rig.open(folder / "real.bdb");
    framework::ScriptedMessages messages;
    rig.pane->OpenBook(1);
    // The real opener tries several ways before it gives up, so the limit is longer than for the
    // scripts.
    QVERIFY(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, 20000));
    QCOMPARE(messages.texts(),
             QStringList{"The desktop could not open the book:\n" + QString::fromStdString(book.string())});
  }
};

std::unique_ptr<QObject> booktest::makeBookOpeningTest() { return std::make_unique<BookOpeningTest>(); }

#include "BookOpening_test.moc"

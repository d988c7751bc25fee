// Start-up of the main program: its failure paths, the one full start in order, the
// scheme names, the update file-list address, the updater start and the command line.
#include "app/CMainFrame.h"
#include "app/CQuirevaultApp.h"
#include "app/DocumentKinds.h"
#include "app/StartupFiles.h"
#include "framework/Document.h"
#include "framework/MessageService.h"
#include "platform/SystemInit.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTests.h"
#include "tests/support/TestEnvironment.h"

#include <QScreen>
#include <QTabBar>
#include <QtTest/QTest>

namespace fs = std::filesystem;
using framework::ScriptedMessages;

namespace qvtest {

namespace {

// Runs the start-up inside the test process against a made-up program folder and checks what it
// leaves behind: messages, templates, the main window, scheme names, the rewritten update file and
// the updater's log. StartupTest is one sequence on a shared application object: failed starts
// come first and must leave nothing, then one full start succeeds, and the later tests use its
// frame. StartupFailureTest breaks one document kind at a time, and StartupFilesTest calls the
// file helpers directly, without a start-up.
const std::string kUpdateConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<updateconfig caption=\"c\"><update interval=\"30\" filelisturl=\"http://old/list.xml\"/></updateconfig>\n";

// A program folder with scheme files, UpdateConfig.xml and an updater that records its arguments.
fs::path makeProgramFolder() {
  const fs::path folder = qvtest::freshFolder("program");
  fs::create_directories(folder / "Scheme" / "old");
  // The names cover the edge cases of the scheme scan: no extension, nothing but an extension, and
  // a second dot. The folder "old" beside them must not be listed.
  for (const char* name : {"html.xml", "cpp.xml", "README", ".xml", "a.b.xml"}) writeFile(folder / "Scheme" / name);
  writeFile(folder / "UpdateConfig.xml", kUpdateConfig);
  makeRecordingProgram(folder / "updater", folder / "updater.log");
  return folder;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and these rely on it. The failed starts
// expect no templates and no frame, so they must stay above the full start; the tests below it
// need the frame that start made.
class StartupTest : public QObject {
  Q_OBJECT

  CQuirevaultApp& app() { return *CQuirevaultApp::instance(); }
  fs::path m_program;

 private slots:
  void initTestCase() {
    m_program = makeProgramFolder();
    app().setProgramFolder(m_program);
  }

  void aFailedSystemStartShowsItsMessageAndEndsBeforeAnyWindow_data() {
    QTest::addColumn<bool>("sockets");
    QTest::addColumn<QString>("message");
    QTest::newRow("sockets") << true << "Windows sockets initialization failed.";
    QTest::newRow("components")
        << false << "OLE initialization failed.  Make sure that the OLE libraries are the correct version.";
  }
  void aFailedSystemStartShowsItsMessageAndEndsBeforeAnyWindow() {
    QFETCH(bool, sockets);
    QFETCH(QString, message);
    ScriptedMessages messages;
    // One flag picks the step that fails: true breaks the sockets and lets the components work,
    // false does the reverse. So each row can expect exactly one message.
    platform::forceSocketInitFailure(sockets);
    platform::forceComponentInitFailure(!sockets);
    const bool started = app().InitInstance();
    // Both switches are set back before the first check, because a failing QVERIFY returns from
    // the slot at once and would leave the forced failure on for the tests that follow.
    platform::forceSocketInitFailure(false);
    platform::forceComponentInitFailure(false);
    QVERIFY(!started);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.shown().front().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(app().mainFrame() == nullptr);
    QVERIFY(app().documentManager().templates().empty());
    QVERIFY(app().m_schemeNames.empty());
    // An unchanged update file and a missing updater log show that the start ended before either
    // of those steps.
    QCOMPARE(readFile(m_program / "UpdateConfig.xml"), kUpdateConfig);
    QVERIFY(!fs::exists(m_program / "updater.log"));
  }

  void aFullStartRegistersTheTemplatesShowsTheFrameAndHandsOverToTheUpdater() {
    // The classes have to be in place before InitInstance, which registers the document kinds.
    app().setDocumentClasses(res::IDR_RFC_READER_TYPE, readerStandInClasses());
    ScriptedMessages messages;
    QVERIFY(app().InitInstance());
    QVERIFY(messages.shown().empty());

    // Templates in the order 130, 128, 108.
    QStringList order;
    for (const auto& t : app().documentManager().templates()) order << QString::number(t->resourceId());
    QCOMPARE(order, (QStringList{"130", "128", "108"}));
    QCOMPARE(app().m_pStartPageTemplate->resourceId(), res::IDR_QUIREVAULT_TYPE);
    QCOMPARE(app().m_pRfcReaderTemplate->resourceId(), res::IDR_RFC_READER_TYPE);
    QCOMPARE(app().m_pArticleTemplate->resourceId(), res::IDR_ARTICLE_TYPE);

    // The last extension is cut and the names come sorted by character code, capitals first:
    // ".xml" gives the empty name, "README" stays whole and "a.b.xml" gives "a.b".
    QCOMPARE(app().m_schemeNames, (std::vector<std::string>{"", "README", "a.b", "cpp", "html"}));

    CMainFrame* frame = app().mainFrame();
    QVERIFY(frame != nullptr);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->windowState() & Qt::WindowMaximized);
    QVERIFY(frame->childFrames().empty());  // no argument: File New, which makes nothing
    QCOMPARE(frame->windowTitle(), QStringLiteral("Brenwick Quirevault 2009 Atelier Edition"));

    const std::string written = readFile(m_program / "UpdateConfig.xml");
    QVERIFY(written.find("filelisturl=\"" + app::defaultFileListUrl() + "\"") != std::string::npos);
    // Only the address may change; the interval from the original file has to survive the rewrite.
    QVERIFY(written.find("interval=\"30\"") != std::string::npos);
    // The updater is a separate process, so its log may appear some time after InitInstance has
    // returned.
    QTRY_COMPARE(readFileOnceThere(m_program / "updater.log"), std::string("--checkonly\n"));
  }

  // Un-maximised, the main window keeps its whole frame, title bar included, inside the
  // screen's work area, and is still a large window.
  void theRestoredMainWindowKeepsItsWholeFrameOnTheScreen() {
    CMainFrame* frame = app().mainFrame();
    const QRect workArea = frame->screen()->availableGeometry();
    const QRect maximised = frame->geometry();
    frame->showNormal();
    // The window system may apply the new size later, so the test waits until the geometry differs
    // from the maximised one before it measures anything.
    QTRY_VERIFY(frame->geometry() != maximised);
    // This guards the next check: without a drawn frame both rectangles would be equal, and the
    // containment check would say nothing about the title bar.
    QVERIFY2(frame->frameGeometry() != frame->geometry(), "the platform draws a frame around the window");
    QVERIFY2(workArea.contains(frame->frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 in work area %5x%6")
                            .arg(frame->frameGeometry().x())
                            .arg(frame->frameGeometry().y())
                            .arg(frame->frameGeometry().width())
                            .arg(frame->frameGeometry().height())
                            .arg(workArea.width())
                            .arg(workArea.height())));
    // At least half the work area each way counts as large: 960 by 540 on a work area of 1920 by
    // 1080.
    QVERIFY(frame->width() >= workArea.width() / 2 && frame->height() >= workArea.height() / 2);
    // Maximised again, so that the later tests find the window as the full start left it.
    frame->showMaximized();
    QTRY_VERIFY(frame->isMaximized());
  }

  void fileNewMakesNothing() {
    // The command counts as handled although no window results from it.
    QVERIFY(app().mainFrame()->routeCommand(res::ID_FILE_NEW));
    QVERIFY(app().mainFrame()->childFrames().empty());
  }

  void aCommandLineFileOpensByItsExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("resourceId");
    // The capitals in the name show that the extension is matched without regard to case.
    QTest::newRow("txt in the reader") << "RFC868.TXT" << res::IDR_RFC_READER_TYPE;
    QTest::newRow("other on a start page") << "notes.adb" << res::IDR_QUIREVAULT_TYPE;
  }
  void aCommandLineFileOpensByItsExtension() {
    QFETCH(QString, name);
    QFETCH(int, resourceId);
    const QString path = writeFile(qvtest::freshFolder() / name.toStdString());
    QVERIFY(app().ProcessShellCommand({path}));
    // Windows opened by earlier rows stay open, so the new document is found as the active one and
    // not by its position.
    framework::Document* opened = app().mainFrame()->activeDocument();
    QVERIFY(opened != nullptr);
    QCOMPARE(opened->documentTemplate()->resourceId(), resourceId);
    QCOMPARE(opened->title(), name);
    QCOMPARE(app().mainFrame()->windowTitle(), "Brenwick Quirevault 2009 Atelier Edition - " + name);
  }

  void fileOpenShowsAnyChosenFileInTheReader() {
    const QString path = writeFile(qvtest::freshFolder() / "notes.adb");
    // The chooser stands in for the file dialog. It holds a reference to the local path, so it
    // must not stay installed once this test has returned.
    app().setOpenFileChooser([&](QWidget*) { return path; });
    QVERIFY(app().mainFrame()->routeCommand(res::ID_FILE_OPEN));
    framework::Document* opened = app().mainFrame()->activeDocument();
    QVERIFY(opened != nullptr);
    // The same name given on the command line opens on a start page; File Open goes to the reader
    // whatever the extension.
    QCOMPARE(opened->documentTemplate()->resourceId(), res::IDR_RFC_READER_TYPE);
    QCOMPARE(opened->title(), QStringLiteral("notes.adb"));

    // Cancelling the dialog opens nothing.
    const std::size_t windows = app().mainFrame()->childFrames().size();
    // An empty path is what a cancelled dialog gives. The command still counts as handled.
    app().setOpenFileChooser([](QWidget*) { return QString(); });
    QVERIFY(app().mainFrame()->routeCommand(res::ID_FILE_OPEN));
    QCOMPARE(app().mainFrame()->childFrames().size(), windows);
    app().setOpenFileChooser({});
  }

  void aCommandLineFileThatCannotOpenEndsTheStart() {
    ScriptedMessages messages;
    // The folder exists but the file does not, so opening it is what fails. The result is false,
    // with exactly one message.
    QVERIFY(!app().ProcessShellCommand({QString::fromStdString((qvtest::freshFolder() / "gone.adb").string())}));
    QCOMPARE(messages.texts(), QStringList{"Failed to open document."});
  }

  void cleanupTestCase() {
    // The full start is ended here and not in a test, since the tests above share its frame.
    // StartupFailureTest, which may run later in the same process, expects no main frame.
    app().ExitInstance();
    flushDeletes();
  }
};

// A document kind whose classes are incomplete cannot be registered: the start-up ends
// there, silently, before any window, and the kinds already registered stay.
class StartupFailureTest : public QObject {
  Q_OBJECT

  CQuirevaultApp& app() { return *CQuirevaultApp::instance(); }

 private slots:
  void aKindThatCannotBeMadeEndsTheStart_data() {
    QTest::addColumn<int>("resourceId");
    QTest::addColumn<QStringList>("registered");
    // The rows follow the order of registration: the start page is 130, the reader 128 and the
    // article 108. A broken article leaves the first two registered, a broken start page leaves
    // none.
    QTest::newRow("article kind") << int(res::IDR_ARTICLE_TYPE) << QStringList{"130", "128"};
    QTest::newRow("start page kind") << int(res::IDR_QUIREVAULT_TYPE) << QStringList{};
  }
  void aKindThatCannotBeMadeEndsTheStart() {
    QFETCH(int, resourceId);
    QFETCH(QStringList, registered);
    // A new folder for each row, so that the update file is unchanged and the updater log absent
    // when the row starts.
    const fs::path program = makeProgramFolder();
    app().setProgramFolder(program);
    app().setDocumentClasses(res::IDR_RFC_READER_TYPE, readerStandInClasses());
    framework::DocumentClasses incomplete = readerStandInClasses();
    // The missing view maker is what makes this set of classes incomplete.
    incomplete.createView = nullptr;
    // The article kind is still broken when the second row runs. That does not disturb it, because
    // the start page is registered first and the attempt ends there.
    app().setDocumentClasses(resourceId, incomplete);
    // Compared with its earlier value and not with null, because a full start in the same process
    // may already have set it.
    framework::DocumentTemplate* const articleBefore = app().m_pArticleTemplate;
    const std::size_t before = app().documentManager().templates().size();

    ScriptedMessages messages;
    // Two attempts are made, one direct and one through InitInstance, so the kinds before the
    // broken one are added twice: 130, 128, 130, 128 in the article row.
    QVERIFY(!app().RegisterDocTemplates());
    QVERIFY(!app().InitInstance());
    QVERIFY(messages.shown().empty());
    QVERIFY(app().mainFrame() == nullptr);
    QCOMPARE(app().m_pArticleTemplate, articleBefore);  // never made
    // Each attempt registered the kinds before the broken one, in order, and stopped there.
    QStringList added;
    const auto& templates = app().documentManager().templates();
    for (std::size_t i = before; i < templates.size(); ++i) added << QString::number(templates[i]->resourceId());
    QCOMPARE(added, registered + registered);
    // Templates stay registered, so the count is zero only for the first row of a run of this
    // class alone. Otherwise an earlier full start may have filled the scheme names, and the check
    // would prove nothing.
    if (before == 0) QVERIFY2(app().m_schemeNames.empty(), "no later step ran");
    QCOMPARE(readFile(program / "UpdateConfig.xml"), kUpdateConfig);
    QVERIFY(!fs::exists(program / "updater.log"));
  }

  void cleanupTestCase() {
    // Gives the two kinds broken by the rows their own classes back, since the application object
    // outlives this class.
    app().setDocumentClasses(res::IDR_QUIREVAULT_TYPE, app::startPageClasses());
    app().setDocumentClasses(res::IDR_ARTICLE_TYPE, app::articleClasses(app().articleDatabase()));
  }
};

// The start-up files on their own.
class StartupFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void updateConfigKeepsFilesItMustNotChange_data() {
    QTest::addColumn<QString>("content");
    QTest::newRow("no update element") << "<updateconfig>\n\t<filelist file=\"x\"/>\n</updateconfig>\n";
    // Only an update element directly below the root counts.
    QTest::newRow("update deeper than the root's child") << "<a><b><update filelisturl=\"x\"/></b></a>";
    QTest::newRow("not well-formed") << "<updateconfig><update filelisturl=\"x\"></updateconfig>";
    QTest::newRow("empty") << "";
    // The content has no XML declaration, while a rewritten file gets one. Finding it unchanged
    // therefore shows that nothing was written when the address was already right.
    QTest::newRow("already holding the address")
        << "<updateconfig><update filelisturl=\"http://host/qv/filelist_ae.xml\"/></updateconfig>";
  }
  void updateConfigKeepsFilesItMustNotChange() {
    QFETCH(QString, content);
    const fs::path file = qvtest::freshFolder() / "UpdateConfig.xml";
    writeFile(file, content.toStdString());
    app::writeUpdateFileListUrl(file, "http://host/qv/filelist_ae.xml");
    // Checked apart from the content, so that in the "empty" row an empty file is told from a
    // missing one.
    QVERIFY2(fs::exists(file), "the file is kept, not removed");
    QCOMPARE(QString::fromStdString(readFile(file)), content);
  }

  void updateConfigGetsTheAddressIndentedAsUtf8() {
    const fs::path file = qvtest::freshFolder() / "UpdateConfig.xml";
    writeFile(file, "<cfg><update filelisturl=\"old\" force=\"true\"/><other/></cfg>");
    app::writeUpdateFileListUrl(file, "http://host/qv/filelist_ae.xml");
    const std::string written = readFile(file);
    QVERIFY(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0) == 0);
    // The input is a single line, so the line break and two spaces prove the indenting. The other
    // attribute must keep its value and place.
    QVERIFY(written.find("\n  <update filelisturl=\"http://host/qv/filelist_ae.xml\" force=\"true\"") !=
            std::string::npos);
    QVERIFY(written.find("<other") != std::string::npos);
    QVERIFY(app::defaultFileListUrl().rfind("http://", 0) == 0);
    QVERIFY(QString::fromStdString(app::defaultFileListUrl()).endsWith("/qv/filelist_ae.xml"));
  }

  void aMissingFileStaysMissing() {
    const fs::path file = qvtest::freshFolder() / "UpdateConfig.xml";
    app::writeUpdateFileListUrl(file, "http://host/qv/filelist_ae.xml");
    // The address goes only into a file that is there; none is created to hold it.
    QVERIFY(!fs::exists(file));
  }

  // A missing folder gives an empty list and no exception.
  void schemeNamesOfAMissingFolderAreNone() { QVERIFY(app::scanSchemeNames(qvtest::freshFolder() / "absent").empty()); }

  void schemeNamesFollowLinksAndSkipFolders() {
    const fs::path folder = qvtest::freshFolder();
    writeFile(folder / "target.txt");
    fs::create_directory(folder / "dir.xml");
    fs::create_symlink(folder / "target.txt", folder / "linked.xml");
    fs::create_symlink(folder / "dir.xml", folder / "dirlink.xml");
    fs::create_symlink(folder / "nowhere", folder / "broken.xml");
    // Links count as what they lead to: "linked" reaches a file and is listed, "dirlink" reaches a
    // folder and "broken" reaches nothing, so both drop out. "target" shows that extensions other
    // than .xml are cut and listed too.
    QCOMPARE(app::scanSchemeNames(folder), (std::vector<std::string>{"linked", "target"}));
  }
};

std::unique_ptr<QObject> makeStartupTest() { return std::make_unique<StartupTest>(); }
std::unique_ptr<QObject> makeStartupFilesTest() { return std::make_unique<StartupFilesTest>(); }
std::unique_ptr<QObject> makeStartupFailureTest() { return std::make_unique<StartupFailureTest>(); }

}  // namespace qvtest

#include "Startup_test.moc"

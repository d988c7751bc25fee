// The start page (never saved, titled "StartPage" when new) and the About box.
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CQuirevaultApp.h"
#include "framework/Document.h"
#include "platform/DesktopServices.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTests.h"
#include "tests/support/FontChecks.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowChecks.h"

#include <QLabel>
#include <QMouseEvent>
#include <QtTest/QTest>

namespace fs = std::filesystem;

namespace qvtest {

// Drives start pages through a real main frame and checks the About box's text, layout, picture
// and link. Each test gets a new frame with the main frame's resources loaded, and cleanup
// destroys it before the next one, while the application object and its registered document kinds
// are shared by the whole class. Registration has to come first, because the tests open pages
// through the application's start page template. The link test also swaps the desktop opener,
// which outlives a test, so it has to be set back.
class StartPageAboutTest : public QObject {
  Q_OBJECT

  QPointer<CMainFrame> m_frame;
  CQuirevaultApp& app() { return *CQuirevaultApp::instance(); }

 private slots:
  void initTestCase() { QVERIFY(registerDocumentKinds()); }

  void init() {
    m_frame = new CMainFrame();
    m_frame->LoadFrame(res::IDR_MAINFRAME);
  }
  void cleanup() {
    // The guarded pointer turns null when the frame goes. If the frame has already been destroyed,
    // this deletes null, which does nothing.
    delete m_frame.data();
    flushDeletes();
  }

  void savingAStartPageLeavesItsFileUntouched() {
    const fs::path file = qvtest::freshFolder() / "notes.adb";
    writeFile(file, "keep me");
    framework::Document* page = app().m_pStartPageTemplate->openDocumentFile(QString::fromStdString(file.string()));
    QCOMPARE(page->title(), QStringLiteral("notes.adb"));
    // Marking the page changed lets the save command show its effect: afterwards the mark is gone,
    // yet the file still reads "keep me".
    page->setModified();
    QVERIFY(m_frame->routeCommand(res::ID_FILE_SAVE));
    QVERIFY(!page->isModified());
    QCOMPARE(readFile(file), std::string("keep me"));
  }

  void aNewStartPageIsTitledStartPage() {
    framework::Document* page = app().m_pStartPageTemplate->openDocumentFile(QString(), true);
    QCOMPARE(page->title(), QStringLiteral("StartPage"));
  }

  void aboutShowsTitleVersionAndLink() {
    CAboutDlg about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.titleLabel()->text(), QStringLiteral("Brenwick Quirevault 2009 Atelier Edition"));
    QVERIFY(about.titleLabel()->font().bold());
    QCOMPARE(about.titleLabel()->font().pointSize(), 12);
    QVERIFY(qvtest::drawsMonospaced(about.titleLabel()->font()));
    // Every line of the title shows, above the version, inside the box.
    about.show();
    QVERIFY(captionFits(about));
    QVERIFY2(showsAllLines(*about.titleLabel()), "the title is not cut");
    QVERIFY(about.titleLabel()->geometry().bottom() < about.versionLabel()->geometry().top());
    // The cast gives all three pointers one type, without which the element type of the braced
    // list could not be deduced.
    for (QWidget* part : {about.titleLabel(), about.versionLabel(), static_cast<QLabel*>(about.webLink())}) {
      QVERIFY(about.rect().contains(part->geometry()));
    }
    // This test program carries the same version note as the main program.
    QCOMPARE(about.versionLabel()->text(), QStringLiteral("Version: " QV_EXPECTED_VERSION));
    QLabel* link = about.webLink();
    QVERIFY(link->font().underline());
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
  }

  void pictureOfTheAboutBox() {
    CAboutDlg about;
    const QString picture = QString::fromStdString((qvtest::scratchFolder() / "about-box.png").string());
    const QImage image = about.grab().toImage();
    QVERIFY(image.save(picture));
    // The picture is measured in device pixels and the box in logical ones, so a 400x300 box at
    // ratio 2 gives 800x600. Loading it again from disk also proves that the saved file is
    // readable.
    QCOMPARE(QImage(picture).size(), about.size() * about.devicePixelRatio());
    QVERIFY2(colourCount(image) >= 16, "the picture shows the box, not a blank area");
  }

  void aProgramWithoutVersionGivesNothingAfterTheLabel() {
    const fs::path file = qvtest::freshFolder() / "plain";
    writeFile(file, "no version here");
    QCOMPARE(CAboutDlg::versionText(QString::fromStdString(file.string())), QStringLiteral("Version: "));
  }

  void clickingTheLinkOpensItsAddress() {
    const fs::path folder = qvtest::freshFolder();
    platform::setDesktopOpener(makeRecordingProgram(folder / "opener", folder / "opened.log"));
    CAboutDlg about;
    QTest::mouseClick(about.webLink(), Qt::LeftButton);
    // The opener runs as a process of its own and may write its log after the click has returned,
    // so the check polls.
    QTRY_COMPARE(readFileOnceThere(folder / "opened.log"), about.webLink()->text().toStdString() + "\n");
    platform::setDesktopOpener({});
  }
};

std::unique_ptr<QObject> makeStartPageAboutTest() { return std::make_unique<StartPageAboutTest>(); }

}  // namespace qvtest

#include "StartPageAbout_test.moc"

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

#include <QLabel>
#include <QMouseEvent>
#include <QtTest/QTest>

namespace fs = std::filesystem;

namespace qvtest {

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
    delete m_frame.data();
    flushDeletes();
  }

  void savingAStartPageLeavesItsFileUntouched() {
    const fs::path file = qvtest::freshFolder() / "notes.adb";
    writeFile(file, "keep me");
    framework::Document* page = app().m_pStartPageTemplate->openDocumentFile(QString::fromStdString(file.string()));
    QCOMPARE(page->title(), QStringLiteral("notes.adb"));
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
    // This test program carries the same version note as the main program.
    QCOMPARE(about.versionLabel()->text(), QStringLiteral("Version: " QV_EXPECTED_VERSION));
    QLabel* link = about.webLink();
    QVERIFY(link->font().underline());
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
  }

  void pictureOfTheAboutBox() {
    CAboutDlg about;
    const fs::path picture = qvtest::scratchFolder() / "about-box.png";
    QVERIFY(about.grab().save(QString::fromStdString(picture.string())));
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
    QTRY_COMPARE(readFile(folder / "opened.log"), about.webLink()->text().toStdString() + "\n");
    platform::setDesktopOpener({});
  }
};

std::unique_ptr<QObject> makeStartPageAboutTest() { return std::make_unique<StartPageAboutTest>(); }

}  // namespace qvtest

#include "StartPageAbout_test.moc"

// What a person sees of the windows, measured: tabs of long titles, a window opened
// before the main frame shows, and message boxes of long texts.
#include "framework/ChildFrame.h"
#include "framework/DocumentTemplate.h"
#include "framework/MdiFrame.h"
#include "framework/MessageService.h"
#include "resources/ResourceIds.h"
#include "tests/framework/FrameworkTests.h"
#include "tests/framework/TestDocuments.h"
#include "tests/support/WindowChecks.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QtTest/QTest>

using namespace framework;

namespace qvtest {

// init() and cleanup() run around each test slot, so every test starts with a frame that is not
// yet shown and has no documents.
class WindowFitTest : public QObject {
  Q_OBJECT

  std::unique_ptr<MdiFrame> m_frame;
  std::unique_ptr<DocumentTemplate> m_template;

  Document* open(const QString& name) { return m_template->openDocumentFile(writeFile(name), true); }

 private slots:
  void init() {
    m_frame = std::make_unique<MdiFrame>();
    m_frame->resize(1000, 700);
    m_template = std::make_unique<DocumentTemplate>(res::IDR_QUIREVAULT_TYPE,
                                                    documentClasses<TestDocument, TestFrame, TestView>());
  }
  // The template goes before the frame, the reverse of init(). deleteLater() only posts an event,
  // so objects dropped that way would live on into the next test; the loop delivers those
  // deletions here, with further rounds for deletions posted by earlier ones.
  void cleanup() {
    m_template.reset();
    m_frame.reset();
    for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void aLongTitleIsElidedInItsTabAndWholeInTheTooltip() {
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    open(QStringLiteral("first.adb"));
    Document* longOne = open(QStringLiteral("long.adb"));
    open(QStringLiteral("last.adb"));
    // The phrase has 21 characters, so 27 copies make 567, and the cut at 560 ends in "A title
    // that g", with no trailing blank that could be lost in comparing.
    const QString longTitle = QStringLiteral("A title that goes on ").repeated(27).left(560);
    longOne->setTitle(longTitle);
    QCoreApplication::processEvents();

    QTabBar* tabs = m_frame->tabBar();
    QCOMPARE(tabs->count(), 3);
    // Opened as first, long, last, they stand as last at 0, long at 1 and first at 2.
    const int longIndex = 1;  // new tabs come first
    QCOMPARE(tabs->tabText(longIndex), longTitle);
    for (int index = 0; index < tabs->count(); ++index) {
      const QRect tab = tabs->tabRect(index);
      QVERIFY2(tabs->rect().contains(tab), qPrintable(QStringLiteral("tab %1 is out of reach").arg(index)));
      // The short titles keep their whole text.
      if (index != longIndex) QVERIFY(tab.width() >= tabs->fontMetrics().horizontalAdvance(tabs->tabText(index)));
    }
    // The tab keeps the whole text and shortens only what it paints, so the width has to prove it:
    // 560 characters in full would need far more than half the bar of a 1000 pixel wide window.
    QVERIFY2(tabs->tabRect(longIndex).width() <= tabs->width() / 2, "the long title is elided");
    QCOMPARE(tabs->elideMode(), Qt::ElideRight);

    // Tooltips follow the titles, also after a tab moves.
    QCOMPARE(tabs->tabToolTip(longIndex), longTitle);
    QCOMPARE(tabs->tabToolTip(0), QStringLiteral("last.adb"));
    // The order becomes last, first, long. Changing the title after the move shows that the
    // tooltip goes to the tab's new place and not to index 1.
    tabs->moveTab(longIndex, 2);
    longOne->setTitle(longTitle + QStringLiteral("!"));
    QCOMPARE(tabs->tabToolTip(2), longTitle + QStringLiteral("!"));
    QCOMPARE(tabs->tabToolTip(1), QStringLiteral("first.adb"));
    QCOMPARE(tabs->tabToolTip(0), QStringLiteral("last.adb"));
  }

  // A file named on the command line opens before the main frame shows.
  void aWindowOpenedBeforeTheFrameShowsFillsTheTabArea() {
    QVERIFY(!m_frame->isVisible());
    Document* early = open(QStringLiteral("early.txt"));
    QVERIFY(early != nullptr);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    QCOMPARE(m_frame->childFrames().size(), std::size_t{1});
    QMdiSubWindow* window = m_frame->childFrames().front();
    // Layout events may arrive after the window is exposed, so the comparison is retried until it
    // holds or times out.
    QTRY_COMPARE(window->geometry(), m_frame->mdiArea()->viewport()->rect());
    QVERIFY(window->isMaximized());
    // It is the window the commands act on, without a click on its tab.
    QCOMPARE(m_frame->activeChildFrame(), window);
    QCOMPARE(m_frame->activeDocument(), early);
    QVERIFY(m_frame->commandAction(res::ID_FILE_CLOSE)->isEnabled());
    QVERIFY(m_frame->commandAction(res::ID_FILE_SAVE)->isEnabled());
    QVERIFY(m_frame->windowTitle().endsWith(QStringLiteral(" - early.txt")));

    // A later window sits the same way, and so does the early one when its tab is chosen again.
    open(QStringLiteral("later.txt"));
    QTRY_COMPARE(m_frame->activeChildFrame()->geometry(), m_frame->mdiArea()->viewport()->rect());
    // The later window took index 0, so the early one is now at 1.
    m_frame->tabBar()->setCurrentIndex(1);
    QTRY_COMPARE(m_frame->activeChildFrame(), window);
    QTRY_COMPARE(window->geometry(), m_frame->mdiArea()->viewport()->rect());
  }

  // The first two rows hold 560 characters each, one without a blank to wrap at, the other as 112
  // words. The last two hold 200 pairs of UTF-16 units, where a break inside a pair would split a
  // character.
  void aLongTextWrapsInsideTheScreen_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("one long word") << QString(560, QLatin1Char('x'));
    QTest::newRow("many words") << QStringLiteral("word ").repeated(112);
    QTest::newRow("markup stays text") << QStringLiteral("<b>bold</b> &amp;");
    QTest::newRow("characters beyond 16 bits") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(200);
    QTest::newRow("combining marks") << QString::fromUtf8("e\xCC\x81").repeated(200);
  }
  void aLongTextWrapsInsideTheScreen() {
    QFETCH(QString, title);
    const QString text = QStringLiteral("Do you want to delete the article \"%1\" ?").arg(title);
    const auto box = MessageService::makeBox({text, QMessageBox::Yes | QMessageBox::No, MessageIcon::Question, {}, {}});
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QRect screen = box->screen()->availableGeometry();
    QVERIFY2(box->frameGeometry().width() <= screen.width(), "the box fits the screen");
    QVERIFY(box->frameGeometry().height() <= screen.height());
    // Qt gives the text label of a QMessageBox this object name; the check below stops the test
    // before a null pointer is used if it is not found.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label != nullptr);
    QVERIFY2(showsAllLines(*label), "no line is cut");
    QVERIFY(label->width() <= screen.width());
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // What shows is the text itself; break opportunities draw nothing and split no character.
    const QString shown = label->text();
    // U+200B is the zero width space. The text put in holds none, so taking them all out must give
    // it back unchanged.
    QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
    for (qsizetype i = 1; i + 1 < shown.size(); ++i) {
      if (shown[i] != QChar(0x200B)) continue;
      QVERIFY(!shown[i - 1].isHighSurrogate());
      QVERIFY(!shown[i + 1].isLowSurrogate() && !shown[i + 1].isMark());
    }
    QCOMPARE(box->standardButton(box->defaultButton()), QMessageBox::Yes);
  }
};

// The class lives only in this .cpp, so TestMain.cpp gets at it through this factory.
std::unique_ptr<QObject> makeWindowFitTest() { return std::make_unique<WindowFitTest>(); }

}  // namespace qvtest

#include "WindowFit_test.moc"

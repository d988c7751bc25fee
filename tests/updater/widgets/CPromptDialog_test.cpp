// The prompt over a controller that checked real products against a loopback server.

#include "updater/widgets/CPromptDialog.h"

#include "tests/support/WindowChecks.h"
#include "tests/updater/RecordingMessages.h"
#include "tests/updater/widgets/UpdateSite.h"
#include "tests/updater/widgets/UpdaterWidgetsTests.h"
#include "updater/CDoUpdate.h"
#include "updater/widgets/CListBoxX.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>

namespace updatertest {
namespace {

// Qt Test runs each private slot as a case, with init() before and cleanup() after it. Q_OBJECT in
// a .cpp file needs the generated .moc included at the end, after the class.
class PromptDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UpdateSite> m_site;
  // Declared before m_controller, which is given its address, so it is destroyed later. It is
  // shared by the cases and not cleared between them, while loadProducts() expects it to be empty.
  RecordingMessages m_messages;
  std::unique_ptr<CDoUpdate> m_controller;

  // The site must serve its products before LoadSoftwareList() asks for them. `changeLog` is
  // passed already escaped for XML. A failed check in here returns from this helper only; the
  // calling case goes on.
  void loadProducts(const std::vector<std::string>& names, const std::string& changeLog = "Fixed things") {
    m_site->serve(changeLog);
    for (const auto& name : names) m_site->addProduct(name);
    m_controller = std::make_unique<CDoUpdate>();
    m_controller->SetMessages(&m_messages);
    QVERIFY(m_controller->LoadSoftwareList());
    QCOMPARE(m_messages.shown().size(), std::size_t{0});
  }

 private slots:
  void init() { m_site = std::make_unique<UpdateSite>(); }
  void cleanup() {
    // The controller goes first, while the site it loaded from still exists.
    m_controller.reset();
    m_site.reset();
  }

  void listsTheProductsInTheControllersOrderWithTheirCount() {
    loadProducts({"Alpha", "Beta", "Gamma"});
    CPromptDialog prompt(*m_controller, m_site->module());
    QCOMPARE(prompt.CountLabel()->text(), QString("3 new version softwares are detected."));
    QVERIFY(prompt.CountLabel()->font().bold());
    QCOMPARE(prompt.ProductList()->count(), 3);
    // Row 1 is the second product, so this checks the order as well as the text. The second line
    // shows the change log, here the default one of loadProducts().
    QCOMPARE(prompt.ProductList()->item(1)->data(CListBoxX::kTitleRole).toString(), QString("Beta"));
    QCOMPARE(prompt.ProductList()->item(1)->data(CListBoxX::kSecondLineRole).toString(), QString("Fixed things"));
    // Enter views all: it never lands on "do not prompt", which would end the updater.
    QVERIFY(prompt.ViewAllButton()->isDefault());
    QVERIFY(!prompt.DontPromptButton()->autoDefault());
  }

  // The update dialog that owns the prompt is usually hidden: the prompt then opens in the
  // middle of the screen, not where the hidden parent would be.
  void opensCentredOverAShownParentElseOnTheScreen() {
    loadProducts({"Alpha"});
    qvtest::PlacementParents parents;
    QVERIFY(parents.ready());
    for (const auto& c : parents.cases()) {
      CPromptDialog prompt(*m_controller, m_site->module(), c.parent);
      prompt.show();
      QVERIFY(QTest::qWaitForWindowExposed(&prompt));
      // Within a pixel: an even size has no middle pixel.
      const QPoint off = prompt.frameGeometry().center() - c.centre;
      // QRect::center() rounds: a frame 400 wide starting at x = 0 covers 0 to 399 and gives 199,
      // not 200. The frame geometry includes the window's border and title bar.
      QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1, qPrintable(qvtest::PlacementParents::offText(c, off)));
    }
  }

  void aDoubleClickKeepsOnlyThatProduct() {
    loadProducts({"Alpha", "Beta", "Gamma"});
    CPromptDialog prompt(*m_controller, m_site->module());
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    // The prompt is shown first so that the rows are laid out. The rectangle is in the viewport's
    // coordinates, and the viewport is what receives the mouse events of an item view.
    const QRect second = prompt.ProductList()->visualItemRect(prompt.ProductList()->item(1));
    QTest::mouseClick(prompt.ProductList()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(prompt.ProductList()->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(prompt.result(), int(CPromptDialog::kOneProduct));
    // The prompt itself trims the controller's list: of three products only Beta, the clicked row,
    // is left when it closes.
    QCOMPARE(m_controller->GetItems().size(), std::size_t{1});
    QCOMPARE(m_controller->GetItems().front()->GetName(), std::string("Beta"));
  }

  void escapeAndTheButtonsGiveTheirResults() {
    loadProducts({"Alpha"});
    {
      CPromptDialog prompt(*m_controller, m_site->module());
      prompt.show();
      QVERIFY(QTest::qWaitForWindowExposed(&prompt));
      QTest::keyClick(&prompt, Qt::Key_Escape);
      QCOMPARE(prompt.result(), int(CPromptDialog::kDontPrompt));
    }
    {
      CPromptDialog prompt(*m_controller, m_site->module());
      prompt.show();
      QVERIFY(QTest::qWaitForWindowExposed(&prompt));
      // With the focus on the list no button has it, so Return goes to the dialog's default
      // button, which must be the one that views all.
      prompt.ProductList()->setFocus();
      QTest::keyClick(&prompt, Qt::Key_Return);
      QCOMPARE(prompt.result(), int(CPromptDialog::kViewAll));
    }
    // Never shown: the click reaches the button all the same. It must give the same result as
    // Escape.
    CPromptDialog prompt(*m_controller, m_site->module());
    QTest::mouseClick(prompt.DontPromptButton(), Qt::LeftButton);
    QCOMPARE(prompt.result(), int(CPromptDialog::kDontPrompt));
    // Declining the prompt leaves the product in the controller; a double click is what shortens
    // the list.
    QCOMPARE(m_controller->GetItems().size(), std::size_t{1});
  }

  void theBalloonEscapesServerTextAndKeepsLineBreaks() {
    // Once the XML is decoded the log is "line one", CR, LF and then a literal img tag. The
    // balloon is rich text, so the pair must become a single <br> and the tag must be escaped
    // again, or Qt would load the image it names.
    loadProducts({"Alpha", "Beta"}, "line one&#13;&#10;&lt;img src=&quot;/etc/passwd&quot;&gt; two");
    CPromptDialog prompt(*m_controller, m_site->module());
    const QString balloon = prompt.BalloonText(0);
    QVERIFY2(balloon.contains("line one<br>&lt;img src=&quot;/etc/passwd&quot;&gt; two"), qPrintable(balloon));
    QVERIFY(balloon.contains("<h2>Alpha</h2>"));
    QVERIFY(balloon.contains("<img src=\":/updater/128.png\" width=32 height=32>"));
    QVERIFY(balloon.contains("h2 {font-size: 13pt; color:#ff9900"));
    // The icon the balloon names is in the library's resources.
    QVERIFY(!QPixmap(":/updater/128.png").isNull());
    // Below the last row, the last row.
    QVERIFY(prompt.BalloonText(7).contains("<h2>Beta</h2>"));
  }
};

}  // namespace

// The class is in an unnamed namespace, so other files can get it only through this function, as a
// plain QObject.
std::unique_ptr<QObject> makePromptDialogTest() { return std::make_unique<PromptDialogTest>(); }

}  // namespace updatertest

#include "CPromptDialog_test.moc"

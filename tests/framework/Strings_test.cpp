// The string table's texts that messages and files depend on, and the split of its
// compound entries.
#include "framework/Strings.h"

#include "framework/CommandActions.h"
#include "resources/ResourceIds.h"
#include "tests/framework/FrameworkTests.h"

#include <QtTest/QTest>

using namespace framework;

namespace qvtest {

// Looks texts up by resource id and compares them letter for letter, odd wording and spacing
// included, so a change to one of these texts has to be made here too. A compound entry holds
// several fields parted by line breaks, which stringField() counts from 0. A missing entry or
// field gives an empty string, not an error.
class StringsTest : public QObject {
  Q_OBJECT

 private slots:
  void textsAreExact_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("100, two blanks")
        << res::IDS_OLE_INIT_FAILED
        << "OLE initialization failed.  Make sure that the OLE libraries are the correct version.";
    QTest::newRow("101") << res::IDS_PRODUCT_TITLE << "Brenwick Quirevault 2009 Atelier Edition";
    QTest::newRow("57344") << res::AFX_IDS_APP_TITLE << "Brenwick Quirevault 2009 Atelier Edition";
    QTest::newRow("103") << res::IDS_RFC_NOT_FOUND
                         << "Sorry, Brenwick Quirevault cannot find the specify RFC document.";
    QTest::newRow("104") << res::IDS_SOCKETS_INIT_FAILED << "Windows sockets initialization failed.";
    // The %s comes back as it stands: loadString() fills nothing in, so the title has to be put in
    // afterwards.
    QTest::newRow("116") << res::IDS_CONFIRM_DELETE_ARTICLE
                         << "Do you want to delete the article \"%s\" ? It cannot be recovered if has been deleted.";
    QTest::newRow("118, no blank before ?")
        << res::IDS_CONFIRM_DELETE_BOOK
        << "Do you want to delete the book \"%s\"? It cannot be recovered if has been deleted.";
    QTest::newRow("missing") << 1 << "";
  }
  void textsAreExact() {
    QFETCH(int, id);
    QFETCH(QString, text);
    QCOMPARE(loadString(id), text);
  }

  void compoundEntriesSplitAtNewLines() {
    QCOMPARE(statusTipOf(res::ID_HELP_CONTENT), QStringLiteral("Read Brenwick Quirevault 2009 User Guide."));
    QCOMPARE(toolTipOf(res::ID_HELP_CONTENT), QStringLiteral("Content"));
    QCOMPARE(stringField(res::IDP_ARTICLES_PANE, 0), QStringLiteral("Articles"));
    QCOMPARE(stringField(res::IDP_SEARCH_RESULT_PANE, 1), QString());
    QCOMPARE(stringField(res::IDR_RFC_READER_TYPE, 4), QStringLiteral(".txt"));
    // Index 9 finds no field in the reader's entry and must give an empty string instead of
    // reading past the end.
    QCOMPARE(stringField(res::IDR_RFC_READER_TYPE, 9), QString());
  }

  void menuTextsLoseMnemonicsAndShortcuts() {
    // The text from the tab on is the shortcut and is cut off; the single ampersand before A only
    // marks the mnemonic.
    QCOMPARE(plainMenuText(QStringLiteral("Select &All\tCtrl+A")), QStringLiteral("Select All"));
    // A doubled ampersand stands for a real one, so removing every ampersand would wrongly lose it
    // from "Fish & Chips".
    QCOMPARE(plainMenuText(QStringLiteral("Fish && &Chips")), QStringLiteral("Fish & Chips"));
  }
};

std::unique_ptr<QObject> makeStringsTest() { return std::make_unique<StringsTest>(); }

}  // namespace qvtest

#include "Strings_test.moc"

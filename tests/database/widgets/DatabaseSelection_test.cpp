// "Select Database" and its two pages under the offscreen platform: defaults, the type
// combo apart from the tabs, the port check, Browse with a scripted chooser and with the
// real file dialog, and Connect against the test run's MariaDB server. Also the shared
// database file dialogs on their own: the filter they show and the folder check of the
// create dialog, which the tree panes' New commands use as well.

#include "database/widgets/CFileDatabaseDlg.h"
#include "database/widgets/CSelectDatabaseDlg.h"
#include "database/widgets/CServerDatabaseDlg.h"
#include "database/widgets/DatabaseFileDialogs.h"
#include "framework/MessageService.h"
#include "resources/ResourceIds.h"
#include "tests/support/MariaDbTestServer.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using framework::MessageIcon;
using framework::ScriptedMessages;

namespace {

// Finds a descendant at any depth by its object name. QVERIFY cannot be used in a function that
// returns a value, so a miss ends the whole run through qFatal instead of handing back a null
// pointer. The parent keeps ownership, so the result must not outlive the dialog.
template <typename Widget>
Widget* child(QWidget* parent, const char* name) {
  // The class must match as well as the name: a child with this name but another widget type
  // counts as not found.
  auto* found = parent->findChild<Widget*>(QLatin1String(name));
  if (!found) qFatal("no child %s", name);
  return found;
}

// Returns the texts in index order, so comparing the result with a list checks the order of the
// entries as well as their presence.
QStringList comboItems(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Fills the server page with the test server's login over 127.0.0.1.
void enterTestServer(CSelectDatabaseDlg& dialog) {
  const qvtest::MariaDbTestLogin& login = qvtest::mariaDbTestServer();
  // The numeric address matters: on Unix the client library takes "localhost" to mean the local
  // socket and would then ignore the port entered below.
  child<QLineEdit>(&dialog, "server")->setText(QStringLiteral("127.0.0.1"));
  child<QLineEdit>(&dialog, "port")->setText(QString::number(login.port));
  child<QLineEdit>(&dialog, "user")->setText(QString::fromStdString(login.user));
  child<QLineEdit>(&dialog, "password")->setText(QString::fromStdString(login.password));
}

// Answers the next modal file dialog with `path`, or cancels it when the path is empty.
// The dialog's name filters are written to `filters` when given.
void answerFileDialog(const QString& path, QStringList* filters = nullptr) {
  // File dialogs block the caller in their own event loop, so the answer has to be queued before
  // the dialog opens; the zero timer then fires inside that loop. One call answers one dialog.
  // `path` is copied, but `filters` is a bare pointer and must stay valid until the dialog has
  // closed.
  QTimer::singleShot(0, [path, filters] {
    // The cast gives null when no modal widget is up or when it is not a QFileDialog. Stopping
    // here beats returning, which would leave an open dialog waiting for input that never comes.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) qFatal("no file dialog");
    if (filters) *filters = dialog->nameFilters();
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->selectFile(path);
    // QFileDialog redeclares accept() as protected, so it is called by name through the
    // meta-object. The call is still virtual and runs the file dialog's own handling, as pressing
    // its button would.
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus "_data" supplies
// that test's rows. No dialog is kept between slots, so a test that needs one builds it afresh and
// starts from the defaults.
class DatabaseSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void defaultsAndLayout() {
    CSelectDatabaseDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Database"));
    auto* type = child<QComboBox>(&dialog, "type");
    QVERIFY(!type->isEditable());
    QCOMPARE(comboItems(type), (QStringList{"File Database", "Server Database"}));
    QCOMPARE(type->currentIndex(), 0);
    auto* tabs = child<QTabWidget>(&dialog, "tabs");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("File Database"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Server Database"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(dialog.GetServer(), std::string("localhost"));
    QCOMPARE(dialog.GetPort(), 3306u);
    QCOMPARE(dialog.GetUser(), std::string("root"));
    QCOMPARE(dialog.GetPassword(), std::string());
    QCOMPARE(dialog.GetDatabase(), std::string());
    QCOMPARE(dialog.GetFilePath(), std::string());
    QCOMPARE(child<QLineEdit>(&dialog, "password")->echoMode(), QLineEdit::Password);
    QVERIFY(child<QComboBox>(&dialog, "database")->isEditable());

    // The pictures are only written to the scratch folder for a person to look at; nothing
    // compares them, and a failed save does not fail the test.
    dialog.resize(460, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.grab().save(QString::fromStdString((qvtest::scratchFolder() / "select-database-file.png").string()));
    tabs->setCurrentIndex(1);
    dialog.grab().save(QString::fromStdString((qvtest::scratchFolder() / "select-database-server.png").string()));
  }

  // The type comes from the combo alone; switching tabs leaves the combo as it is.
  void typeComboAndTabsAreIndependent_data() {
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<int>("expectedType");
    // The first two rows set combo and tab to opposite pages, so a type read from the visible tab
    // would give the wrong answer in both. In this one, combo 1 with tab 0 must still give the
    // server type.
    QTest::newRow("server type, file page") << 1 << 0 << int(CSelectDatabaseDlg::kServerDatabase);
    QTest::newRow("file type, server page") << 0 << 1 << int(CSelectDatabaseDlg::kFileDatabase);
    QTest::newRow("server type, server page") << 1 << 1 << int(CSelectDatabaseDlg::kServerDatabase);
  }
  void typeComboAndTabsAreIndependent() {
    QFETCH(int, comboIndex);
    QFETCH(int, tabIndex);
    QFETCH(int, expectedType);
    ScriptedMessages messages;
    CSelectDatabaseDlg dialog;
    auto* type = child<QComboBox>(&dialog, "type");
    auto* tabs = child<QTabWidget>(&dialog, "tabs");
    type->setCurrentIndex(comboIndex);
    tabs->setCurrentIndex(tabIndex);
    // The combo was set before the tab, so a tab change that dragged the combo along would show up
    // here.
    QCOMPARE(type->currentIndex(), comboIndex);
    // Called without showing the dialog. The defaults are enough for OK: the untouched port 3306
    // passes, and the file row is accepted with an empty path and no message.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(int(dialog.GetDatabaseType()), expectedType);
    QCOMPARE(tabs->currentIndex(), tabIndex);
    QVERIFY(messages.shown().empty());
  }

  void portMustBeANumberFrom1To65535_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("zero") << QStringLiteral("0") << false;
    // 65535 and 65536 pin the upper limit from both sides, as 0 and 1 do the lower one.
    QTest::newRow("too large") << QStringLiteral("65536") << false;
    // Has more digits than even 64 bits can hold, so the conversion must fail rather than wrap
    // round to some number that looks like a port.
    QTest::newRow("overflow") << QStringLiteral("99999999999999999999999") << false;
    QTest::newRow("lowest") << QStringLiteral("1") << true;
    QTest::newRow("highest") << QStringLiteral("65535") << true;
    // Read as decimal despite the zeros in front: the port must come out as 3306.
    QTest::newRow("leading zeros") << QStringLiteral("003306") << true;
  }
  void portMustBeANumberFrom1To65535() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    ScriptedMessages messages;
    CSelectDatabaseDlg dialog;
    dialog.show();
    dialog.activateWindow();
    // A widget reports hasFocus() only while its window is active, so without this wait the focus
    // check at the end could fail for no fault of the dialog.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* port = child<QLineEdit>(&dialog, "port");
    // setText() is not held back by a validator as typing is, so texts that a user could not type
    // still reach the check made on OK.
    port->setText(text);
    child<QComboBox>(&dialog, "type")->setCurrentIndex(1);
    dialog.accept();
    if (valid) {
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QVERIFY(messages.shown().empty());
      QCOMPARE(QString::number(dialog.GetPort()), QString::number(text.toUInt()));
      return;
    }
    QVERIFY(dialog.isVisible());  // OK refused
    // Refused text reads as port 0 in each invalid row, a value that no accepted port can have.
    QCOMPARE(dialog.GetPort(), 0u);
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.shown()[0].icon, MessageIcon::Warning);
    QVERIFY(port->hasFocus());
    // Connect refuses it the same way, without touching the server.
    child<QPushButton>(&dialog, "connect")->click();
    QCOMPARE(messages.shown().size(), size_t(2));
  }

  void portFieldTakesDigitsOnly() {
    CSelectDatabaseDlg dialog;
    auto* port = child<QLineEdit>(&dialog, "port");
    port->clear();
    // Sends real key events, which go through the field's input filter. Of the eight characters,
    // the letter, the dash, the space and the dot are dropped, leaving 8, 0, 8, 1. The field is
    // cleared first because it starts with the default port.
    QTest::keyClicks(port, QStringLiteral("8a-0 8.1"));
    QCOMPARE(port->text(), QStringLiteral("8081"));
  }

  void browseUsesTheChooserWithTheCallersFlags() {
    CSelectDatabaseDlg dialog;
    std::vector<std::pair<bool, bool>> asked;
    std::optional<std::string> answer = std::string("/tmp/caf\xC3\xA9 books.bdb");
    // The lambda holds `answer` and `asked` by reference, so changing `answer` later changes what
    // the next click gets. Both must therefore outlive the last click on Browse.
    dialog.FilePage()->SetFileChooser([&](QWidget*, bool openExisting, bool articles) {
      asked.emplace_back(openExisting, articles);
      return answer;
    });
    auto* browse = child<QPushButton>(&dialog, "browse");
    // Clicked before either flag is set, so the first recorded pair shows the defaults, true and
    // true.
    browse->click();
    QCOMPARE(dialog.GetFilePath(), *answer);
    // The flags change after the chooser was installed, and the second click must pass the new
    // values: they are read at each click, not captured once.
    dialog.SetOpenExisting(false);
    dialog.SetArticles(false);
    answer.reset();  // cancelled: the path stays
    browse->click();
    QCOMPARE(dialog.GetFilePath(), std::string("/tmp/caf\xC3\xA9 books.bdb"));
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[0], std::make_pair(true, true));
    QCOMPARE(asked[1], std::make_pair(false, false));
  }

  void theRealFileDialogsAddTheSuffixAndRefuseAMissingFolder() {
    ScriptedMessages messages;
    const auto folder = qvtest::freshFolder("file-dialogs");
    const QString base = QString::fromStdString(folder.string());
    // The name has no suffix; asking for a book file to create must turn "new" into "new.bdb".
    // Each answer is queued right before the call that opens its dialog.
    answerFileDialog(base + QStringLiteral("/new"));
    QCOMPARE(CFileDatabaseDlg::chooseWithFileDialog(nullptr, false, false),
             std::optional<std::string>((folder / "new.bdb").string()));
    answerFileDialog(base + QStringLiteral("/missing/new.adb"));
    QCOMPARE(CFileDatabaseDlg::chooseWithFileDialog(nullptr, false, true), std::optional<std::string>());
    // Two dialogs have been answered by now, so a count of one also shows that the successful
    // choice raised no message.
    QCOMPARE(messages.shown().size(), size_t(1));
    QVERIFY(messages.shown()[0].text.contains(QStringLiteral("missing")));
    answerFileDialog(QString());
    QCOMPARE(CFileDatabaseDlg::chooseWithFileDialog(nullptr, true, true), std::optional<std::string>());
  }

  // The string table's "text|pattern||" form becomes the form Qt shows as a filter.
  void fileFiltersTakeQtsForm_data() {
    QTest::addColumn<QString>("tableFilter");
    QTest::addColumn<QString>("expected");
    // The text already shows its pattern in brackets, so it is taken over without a second copy.
    QTest::newRow("articles") << QStringLiteral("Articles Database(*.adb)|*.adb||")
                              << QStringLiteral("Articles Database(*.adb)");
    QTest::newRow("pattern added") << QStringLiteral("Books|*.bdb||") << QStringLiteral("Books (*.bdb)");
    // Pairs are joined with ";;", Qt's separator, and the Windows-style "*.*" becomes "*", which
    // also matches names without a dot.
    QTest::newRow("several") << QStringLiteral("Text (*.txt)|*.txt|All|*.*||")
                             << QStringLiteral("Text (*.txt);;All (*)");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("text without pattern") << QStringLiteral("Lonely") << QString();
    // An empty text ends the list, as in the Windows form: after "A" and "*.a" comes an empty
    // entry, so the pair for B is never read.
    QTest::newRow("ends at an empty text") << QStringLiteral("A|*.a||B|*.b||") << QStringLiteral("A (*.a)");
  }
  void fileFiltersTakeQtsForm() {
    QFETCH(QString, tableFilter);
    QFETCH(QString, expected);
    QCOMPARE(database::qtFileFilter(tableFilter), expected);
  }

  // The save dialog accepts a name in a folder that does not exist; the create dialog
  // refuses it with a message, for Browse and for the panes' New commands alike.
  void theCreateDialogNeedsAnExistingFolder_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");  // relative to the folder; empty: nothing chosen
    QTest::newRow("suffix added") << QStringLiteral("new") << QStringLiteral("new.adb");
    // A name that already ends in the suffix must not get it twice; the accented letter checks
    // that the path survives the conversion to UTF-8.
    QTest::newRow("suffix kept") << QStringLiteral("caf\u00e9.adb") << QStringLiteral("caf\u00e9.adb");
    QTest::newRow("missing folder") << QStringLiteral("missing/new.adb") << QString();
    QTest::newRow("missing folders") << QStringLiteral("missing/deeper/new.adb") << QString();
  }
  void theCreateDialogNeedsAnExistingFolder() {
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    ScriptedMessages messages;
    const auto folder = qvtest::freshFolder("create-dialog");
    const QString base = QString::fromStdString(folder.string()) + QLatin1Char('/');
    QStringList filters;
    answerFileDialog(base + answer, &filters);
    const std::optional<std::string> chosen =
        database::askDatabaseFileToCreate(nullptr, res::IDS_ARTICLE_DB_FILTER, QStringLiteral("adb"));
    // Read while the dialog was open, this shows that the string table's filter reached it in Qt's
    // form.
    QCOMPARE(filters, QStringList{QStringLiteral("Articles Database(*.adb)")});
    if (expected.isEmpty()) {
      QCOMPARE(chosen, std::optional<std::string>());
      QCOMPARE(messages.shown().size(), size_t(1));
      QCOMPARE(messages.shown()[0].icon, MessageIcon::Warning);
      QVERIFY(messages.shown()[0].text.contains(QStringLiteral("missing")));
      // Refusing must leave the disk alone: the missing folder is not created on the way.
      QVERIFY(!std::filesystem::exists(folder / "missing"));
      return;
    }
    QCOMPARE(chosen, std::optional<std::string>((base + expected).toStdString()));
    QVERIFY(messages.shown().empty());
  }

  void enterAndEscInsideAPageKeepTheDialogOpen() {
    CSelectDatabaseDlg dialog;
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    for (const char* field : {"path", "server", "password"}) {
      auto* edit = child<QLineEdit>(&dialog, field);
      // A field on a hidden page cannot take focus, so its page is brought forward first. This
      // relies on each field's direct parent being the tab page itself.
      child<QTabWidget>(&dialog, "tabs")->setCurrentWidget(edit->parentWidget());
      edit->setFocus();
      // By default a QDialog presses its default button on Return and rejects on Escape, so the
      // dialog stays open only if the pages keep both keys from reaching it.
      QTest::keyClick(edit, Qt::Key_Return);
      QTest::keyClick(edit, Qt::Key_Escape);
      QVERIFY2(dialog.isVisible(), field);
    }
    // Escape must still close the dialog from elsewhere; otherwise the loop above would also pass
    // with a dialog that ignores the key altogether.
    QTest::keyClick(child<QComboBox>(&dialog, "type"), Qt::Key_Escape);  // outside the pages
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }

  void connectListsTheServersDatabasesOnceSortedIgnoringCase() {
    const std::string stem = qvtest::uniqueDatabaseName("list");
    const QString prefix = QString::fromStdString(stem);
    // Created out of order on purpose. A case-sensitive sort would put "_Beta" and "_Zeta" before
    // "_alpha". "_Beta" comes before "_bé" because é has a higher code than e; a collation
    // treating them as equal would put the shorter name first.
    for (const char* name : {"_Zeta", "_alpha", "_Beta", "_b\xC3\xA9"})  // identifiers hold no four-byte characters
      qvtest::mariaDbClient("CREATE DATABASE `" + stem + name + "`;");
    ScriptedMessages messages;
    CSelectDatabaseDlg dialog;
    enterTestServer(dialog);
    auto* database = child<QComboBox>(&dialog, "database");
    // Text left in the edit field, which Connect must clear along with the list; the check for an
    // empty current text below depends on it.
    database->setEditText(QStringLiteral("typed before"));
    auto* connect = child<QPushButton>(&dialog, "connect");
    connect->click();
    connect->click();  // emptied first: listed once
    QCOMPARE(messages.shown().size(), size_t(2));
    QCOMPARE(messages.shown()[1].text, QStringLiteral("OK"));
    QCOMPARE(messages.shown()[1].icon, MessageIcon::Information);
    const QStringList items = comboItems(database);
    QVERIFY(items.contains(QStringLiteral("information_schema")));
    QVERIFY(items.contains(QStringLiteral("mysql")));
    // The server holds other databases too, so only names with this test's unique prefix are
    // compared in full.
    QCOMPARE(items.filter(prefix), (QStringList{prefix + "_alpha", prefix + "_Beta",
                                                prefix + QString::fromUtf8("_b\xC3\xA9"), prefix + "_Zeta"}));
    // removeDuplicates() returns how many entries it removed, so zero means that the second
    // Connect did not append to the first list. It works on a copy because `items` is const.
    QCOMPARE(QStringList(items).removeDuplicates(), qsizetype(0));
    QCOMPARE(database->currentText(), QString());

    dialog.resize(460, 300);
    dialog.show();
    child<QTabWidget>(&dialog, "tabs")->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    database->showPopup();
    QTest::qWait(50);
    dialog.grab().save(QString::fromStdString((qvtest::scratchFolder() / "select-database-listed.png").string()));
    // An open list is a window of its own and is not part of the dialog's picture, so it is
    // grabbed separately. Having no popup is tolerated, since this only makes a picture.
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->grab().save(QString::fromStdString((qvtest::scratchFolder() / "select-database-list.png").string()));
    }
    database->hidePopup();

    // OK takes the database typed or picked.
    database->setCurrentIndex(database->findText(prefix + "_Beta"));
    child<QComboBox>(&dialog, "type")->setCurrentIndex(1);
    dialog.accept();
    QCOMPARE(dialog.GetDatabase(), (stem + "_Beta"));
    QCOMPARE(dialog.GetServer(), std::string("127.0.0.1"));
  }

  void connectFailuresShowTheLibraryTextAndListNothing_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << QStringLiteral("127.0.0.1") << true << QStringLiteral("Access denied");
    // The server text carries its own port, 1, while the port field still holds the test server's.
    // The attempt must fail, so the field's port must not lead it to the test server.
    QTest::newRow("nothing listens") << QStringLiteral("127.0.0.1:1") << false << QStringLiteral("Can't connect");
    // An empty server is a marker for the page's defaults, not a value to enter. The row needs a
    // machine with no server answering at those defaults; one that did answer would give another
    // result.
    QTest::newRow("defaults, no system server") << QString() << false << QStringLiteral("Can't connect");
  }
  void connectFailuresShowTheLibraryTextAndListNothing() {
    QFETCH(QString, server);
    QFETCH(bool, wrongPassword);
    QFETCH(QString, expected);
    ScriptedMessages messages;
    CSelectDatabaseDlg dialog;
    auto* database = child<QComboBox>(&dialog, "database");
    auto* connect = child<QPushButton>(&dialog, "connect");
    // A list from an earlier Connect, which the failing one must not leave behind.
    enterTestServer(dialog);
    connect->click();
    // Without a filled list and a picked entry here, the empty list and text checked at the end
    // would prove nothing.
    QVERIFY(database->count() > 0);
    database->setCurrentIndex(0);
    if (server.isEmpty()) {  // the page's defaults
      child<QLineEdit>(&dialog, "server")->setText(QStringLiteral("localhost"));
      child<QLineEdit>(&dialog, "port")->setText(QStringLiteral("3306"));
      child<QLineEdit>(&dialog, "user")->setText(QStringLiteral("root"));
      child<QLineEdit>(&dialog, "password")->clear();
    } else {
      child<QLineEdit>(&dialog, "server")->setText(server);
    }
    // A distinctive text, so that finding it in the message can only mean the password was echoed.
    // Only the wrong-password row enters it.
    const QString password = QStringLiteral("not-the-password-at-all");
    if (wrongPassword) child<QLineEdit>(&dialog, "password")->setText(password);
    connect->click();
    QCOMPARE(messages.shown().size(), size_t(2));
    // Entry 0 belongs to the first, successful Connect; the failure is the second message.
    const auto& failure = messages.shown()[1];
    QCOMPARE(failure.icon, MessageIcon::Error);
    QVERIFY2(failure.text.contains(expected), qPrintable(failure.text));
    QVERIFY(!failure.text.contains(password));
    QCOMPARE(database->count(), 0);
    QCOMPARE(database->currentText(), QString());
  }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file included after it
// holds the meta-object code for the Q_OBJECT class, which is defined in this source file rather
// than in a header.
QTEST_MAIN(DatabaseSelectionTest)
#include "DatabaseSelection_test.moc"

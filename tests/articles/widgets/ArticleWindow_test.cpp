// The article window on real widgets and a real article database: loading and storing an
// article through its two editors, the command routing that follows the selected tab,
// the editors' commands, and the bad input an article can carry.

#include "articles/EditorSettingsPath.h"
#include "articles/ScintillaMessages.h"
#include "articles/editors/CArticleDoc.h"
#include "articles/editors/CArticleFrame.h"
#include "articles/editors/CArticleView.h"
#include "articles/editors/CCodeEditView.h"
#include "articles/editors/CHtmlTextView.h"
#include "articles/editors/CRichTextView.h"
#include "articles/editors/CScintillaWnd.h"
#include "articles/editors/RichTextConversion.h"
#include "articles/widgets/CArticleTreeView.h"
#include "database/CSqlite3Connect.h"
#include "database/ContentFiles.h"
#include "framework/MessageService.h"
#include "framework/PopupMenus.h"
#include "panes/COfficeTreeCtrl.h"
#include "platform/SqliteConnection.h"
#include "resources/ResourceIds.h"
#include "tests/articles/widgets/ArticleWindowRig.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>

#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace fs = std::filesystem;
namespace sci = articles::sci;
using namespace articlewindowtest;

namespace {

// Message number that codeEditorLoadRules passes to Send() to read back the width set by
// sci::kSetTabWidth or by the settings file.
constexpr unsigned kGetTabWidth = 2121;

// Several tests depend on exact details of this sample: the body reads "Hello world Grüße" as
// plain text, "world" alone is bold, the umlauts need two bytes each in UTF-8, and the code ends
// with a newline, so appended text starts on a line of its own.
const StoredContent kSample{
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>Hello <b>world</b> Grüße</p></body></html>",
    "{\\rtf1 stored rich text}", "int main() {\n  return 0;\n}\n", "C++"};

// Plain text without markup, so a comparison does not depend on how the editor writes its HTML.
QString htmlText(CHtmlTextView* view) { return view->Editor()->toPlainText(); }

// Expected when a second connection holds the lock during Save. The wording must match the message
// exactly.
const QString kLockedReason =
    QStringLiteral("Another program kept the database locked for as long as this program waited.");
// Expected both when the temporary folder is missing and when a write stops part way, so the two
// failures look the same to the user.
const QString kUnwrittenReason =
    QStringLiteral("The text could not be written to its temporary files or to the database.");

// One box, after Save: that the save failed, why, and that the text is still in the window.
bool saidUnsaved(const framework::ScriptedMessages& messages, const QString& reason) {
  // Exactly one box is required; the check also keeps front() from being called on an empty list.
  if (messages.texts().size() != 1) return false;
  const QString& text = messages.texts().front();
  // The start and the end are compared apart because the article's name stands between them and
  // differs from test to test.
  return text.startsWith(QStringLiteral("Saving to database failed!\n\n") + reason +
                         QStringLiteral("\n\nYour text of the article \"")) &&
         text.endsWith(QStringLiteral("\" was not stored; it is still in the window."));
}

// Appends as a user would: the caret goes to the end first, then real key events pass through the
// editor, so the text takes the format of the last character and the modified state changes by the
// normal route.
void typeInto(CHtmlTextView* view, const QString& text) {
  view->Editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(view->Editor(), text);
}

// Upper-case hexadecimal, as the sqlite3 tool's hex() writes it.
std::string hex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex().toUpper().toStdString(); }

// Asks the router as a menu would, so the answer depends on the active view and its selection. A
// command no target handles comes back disabled, while one handled without an update handler comes
// back enabled; commandsFollowTheSelectedTab and htmlFormatCommands check one case each.
bool isEnabled(framework::MdiFrame& frame, int commandId) { return frame.router().update(commandId).enabled(); }

// An empty optional equals neither true nor false, so a comparison with optional(false) also
// proves that some handler did set the mark.
std::optional<bool> checkMark(framework::MdiFrame& frame, int commandId) {
  return frame.router().update(commandId).checked();
}

}  // namespace

// Qt Test runs the private slots in the order declared here, whatever the order of the definitions
// below. A new test needs its declaration here to run at all.
class ArticleWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void storedArticleOpensEditsSavesAndReopens();
  void closingStoresChangesSilentlyAndNothingElse();
  void anotherProgramsSaveIsNeverOverwrittenUnseen();
  void anArticleAnotherProgramDeletedIsNotSavedAndSaysSo();
  void saveArticleDatabaseStoresEveryChangedArticle();
  void aLanguageChangeIsAChangeOfTheArticle();
  void deletedArticlesCloseTheirWindowsUnstored();
  void commandsFollowTheSelectedTab();
  // Not a test of its own: Qt Test pairs it by the _data suffix with the next slot and runs that
  // slot once per row.
  void badStoredContentLoadsAndSurvivesASave_data();
  void badStoredContentLoadsAndSurvivesASave();
  void lockedDatabaseKeepsTheEditorsModified();
  void aNewDatabaseReplacesOnlyTheFileTheUserChose();
  void unusableTemporaryFolderLoadsNothingAndStoresNothing();
  void failedTemporaryWriteStoresNothing();
  void articleWithoutContentLoadsNothingSilently();
  void htmlFormatCommands();
  void htmlSaveWritesUtf8AndFailsVisibly();
  void codeEditorLoadRules();
  void languageComboIsSortedAndRecolours();
  void codeEditorContextMenuTargetsTheView();
  void richTextViewSavesAndLoadsRtf();
};

// Another program (a second connection) saves the article while this window has it open
// and changed: Save asks, and the answer decides what is stored and what the window shows.
void ArticleWindowTest::anotherProgramsSaveIsNeverOverwrittenUnseen() {
  // Differs from the sample in HTML, code and language, and shares no marker with the typed text,
  // so finding EDIT-A or EDIT-B in the row tells whose version was stored.
  const StoredContent theirs{"<html><body><p>EDIT-B</p></body></html>", "", "// theirs\n", "Python"};
  const struct {
    const char* what;
    QMessageBox::StandardButton answer;
    const char* storedHtml;  // what the file's HTML then contains
    QString shown;           // and the window's HTML text
    bool stillModified;
  } cases[] = {
      {"store mine over it", QMessageBox::Save, "EDIT-A", QStringLiteral("Hello world Grüße EDIT-A"), false},
      {"take the stored version", QMessageBox::Discard, "EDIT-B", QStringLiteral("EDIT-B"), false},
      {"go on editing", QMessageBox::Cancel, "EDIT-B", QStringLiteral("Hello world Grüße EDIT-A"), true},
  };
  // A new rig per case, because the answer changes both the stored row and the version the window
  // takes as known.
  for (const auto& c : cases) {
    ArticleWindowRig rig(qvtest::freshFolder("conflict"));
    const int id = rig.addArticle("Shared", kSample);
    CArticleDoc* doc = rig.open(id);
    QVERIFY(doc != nullptr);
    CHtmlTextView* html = rig.html(doc);
    typeInto(html, QStringLiteral(" EDIT-A"));
    // Must come after open(): the window then knows the older version, and the save has a
    // difference to discover.
    rig.store(id, theirs);

    framework::ScriptedMessages messages;
    // Queued before the command, since the box opens and is answered inside routeCommand.
    messages.answer(c.answer);
    QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts().front().contains(QStringLiteral("\"Shared\" was changed in the database by another")),
             qPrintable(messages.texts().front()));
    // Pressing Enter without reading must neither overwrite the other program's text nor drop the
    // user's.
    QCOMPARE(messages.shown().front().defaultButton, QMessageBox::Cancel);
    // The HTML is read as hexadecimal so that the search compares bytes: "EDIT-A" has to appear as
    // 454449542D41.
    const std::string storedHtml =
        rig.tool("SELECT hex(html_text) FROM content_table WHERE node_id = " + std::to_string(id) + ";");
    QVERIFY2(storedHtml.find(hex(c.storedHtml)) != std::string::npos, c.what);
    // Still one row: a save over a conflict updates the row and does not add a second one for the
    // same node.
    QCOMPARE(rig.tool("SELECT count(*) FROM content_table;"), std::string("1\n"));
    QVERIFY2(htmlText(html) == c.shown, qPrintable(htmlText(html)));
    // Cancel stores nothing and so leaves the editor modified; the other two answers leave window
    // and database in agreement.
    QVERIFY2(html->IsModified() == c.stillModified, c.what);

    // A second Save stores at once when the answer made the stored version the known one.
    typeInto(html, QStringLiteral(" again"));
    // Used up only in the Cancel case, where the conflict is still unsettled and Save asks again.
    messages.answer(QMessageBox::Cancel);
    QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
    // The list holds the boxes of both saves: Cancel gives 1 + 1 = 2, while Save and Discard stay
    // at the 1 from the first.
    QCOMPARE(messages.texts().size(), c.answer == QMessageBox::Cancel ? 2 : 1);
  }
}

void ArticleWindowTest::anArticleAnotherProgramDeletedIsNotSavedAndSaysSo() {
  ArticleWindowRig rig(qvtest::freshFolder("deleted elsewhere"));
  const int id = rig.addArticle("Gone", kSample);
  CArticleDoc* doc = rig.open(id);
  QVERIFY(doc != nullptr);
  typeInto(rig.html(doc), QStringLiteral(" EDIT-A"));
  // Removes the node and its content, so the save can find neither. The content table may be
  // emptied whole because this rig has one article.
  rig.tool("DELETE FROM tree_table WHERE id = " + std::to_string(id) + "; DELETE FROM content_table;");

  framework::ScriptedMessages messages;
  // True means that a target handled the command, not that the save succeeded; the box and the
  // tables below tell that.
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("The article \"Gone\" was deleted from the database by another "
                                                        "program. Your changes to it were not saved.")});
  QCOMPARE(messages.shown().front().icon, framework::MessageIcon::Error);
  // The text stays marked as unsaved, so the window does not pretend that the edit was stored.
  QVERIFY(rig.html(doc)->IsModified());
  // Nothing of it was written back: no content row without its node.
  QCOMPARE(rig.tool("SELECT count(*) FROM content_table;"), std::string("0\n"));
  // A save that inserted a missing node again would bring the deleted article back; this count
  // rules that out.
  QCOMPARE(rig.tool("SELECT count(*) FROM tree_table;"), std::string("0\n"));
}

void ArticleWindowTest::storedArticleOpensEditsSavesAndReopens() {
  ArticleWindowRig rig(qvtest::freshFolder("roundtrip"));
  const int id = rig.addArticle("First article", kSample);
  CArticleDoc* doc = rig.open(id);
  QVERIFY(doc != nullptr);
  QCOMPARE(doc->title(), QStringLiteral("First article"));

  // Two tabs, HTML first, at the bottom; the editors are the document's second and third views.
  CArticleView* view = rig.articleView(doc);
  QCOMPARE(view->TabControl()->count(), 2);
  QCOMPARE(view->TabControl()->tabText(0), QStringLiteral("HTML Text"));
  QCOMPARE(view->TabControl()->tabText(1), QStringLiteral("Code"));
  QCOMPARE(view->TabControl()->tabPosition(), QTabWidget::South);
  // The article view that holds the tabs counts as the first, hence three and not two.
  QCOMPARE(doc->views().size(), std::size_t(3));
  CHtmlTextView* html = rig.html(doc);
  CCodeEditView* code = rig.code(doc);
  QVERIFY(html && code);

  QCOMPARE(htmlText(html), QStringLiteral("Hello world Grüße"));
  QCOMPARE(codeText(*code), kSample.code);
  QCOMPARE(code->GetLanguage(), std::string("C++"));
  QCOMPARE(code->LanguageCombo()->currentText(), QStringLiteral("C++"));
  // Filling the editors must not count as editing, otherwise closing an unread article would store
  // it.
  QVERIFY(!html->IsModified());
  QVERIFY(!code->IsModified());
  QVERIFY(!doc->isModified());
  // Loading passes the content through temporary files; by the time open() returns they have to be
  // gone.
  QVERIFY(rig.leftoverTemporaryFiles().empty());

  typeInto(html, QStringLiteral(" and more"));
  // The sample code ends with a newline, so the comment becomes a new last line and the stored
  // text is a plain concatenation.
  appendCode(*code, "// added\n");
  QVERIFY(html->IsModified() && code->IsModified());
  framework::ScriptedMessages messages;
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QVERIFY(messages.shown().empty());
  QVERIFY(!html->IsModified());
  QVERIFY(!code->IsModified());
  QVERIFY(!doc->isModified());
  QVERIFY(rig.leftoverTemporaryFiles().empty());

  // Read through the second connection, so this sees what was really written to the database and
  // not a state kept by the window.
  const StoredContent stored = rig.stored(id);
  QCOMPARE(stored.code, kSample.code + "// added\n");
  QCOMPARE(stored.language, std::string("C++"));
  // The sample had rich text, but the window has just an HTML and a code editor, and its save
  // leaves this column empty.
  QCOMPARE(stored.richText, std::string());
  // rfind with position 0 is a test for a prefix: the stored HTML has to be a whole document, not
  // a fragment.
  QVERIFY(stored.html.rfind("<!DOCTYPE", 0) == 0);
  // The typed words carry the format of "Grüße" before them, so both stand in one run of text with
  // no tag between.
  QVERIFY(stored.html.find("Grüße and more") != std::string::npos);

  // The window as a user sees it, kept beside the test case's files.
  rig.articleView(doc)->frame()->grab().save(QString::fromStdString((rig.folder / "window-html.png").string()));
  view->TabControl()->setCurrentIndex(1);
  code->Scintilla()->SetSchemeFolder(shippedSchemeFolder());
  // The language is already the current one, so setting the index would do nothing. Emitting
  // activated runs the handler again, now with the scheme folder in place, and choosing the same
  // language must not mark the article as changed.
  emit code->LanguageCombo()->activated(code->LanguageCombo()->currentIndex());
  QVERIFY2(!code->IsModified(), "colouring leaves the text unchanged");
  rig.articleView(doc)->frame()->grab().save(QString::fromStdString((rig.folder / "window-code.png").string()));

  rig.close(doc);
  QVERIFY(rig.articleTemplate.documents().empty());
  // The first document is gone, as the empty list shows, so this one must take its text from the
  // database.
  CArticleDoc* again = rig.open(id);
  QVERIFY(again != nullptr);
  QCOMPARE(htmlText(rig.html(again)), QStringLiteral("Hello world Grüße and more"));
  QCOMPARE(codeText(*rig.code(again)), kSample.code + "// added\n");
  QVERIFY(!rig.html(again)->IsModified() && !rig.code(again)->IsModified());
}

void ArticleWindowTest::closingStoresChangesSilentlyAndNothingElse() {
  ArticleWindowRig rig(qvtest::freshFolder("closing"));
  const int edited = rig.addArticle("Edited", kSample);
  const int untouched = rig.addArticle("Untouched", kSample);
  CArticleDoc* editedDoc = rig.open(edited);
  CArticleDoc* untouchedDoc = rig.open(untouched);
  // The one edit made here; the second window stays exactly as it was loaded.
  appendCode(*rig.code(editedDoc), "x");

  // Another program changes the untouched article meanwhile: closing must not overwrite it.
  StoredContent changedElsewhere = kSample;
  changedElsewhere.code = "changed elsewhere";
  // The untouched window still holds the old code. If closing stored unmodified articles too, that
  // old code would replace "changed elsewhere".
  rig.store(untouched, changedElsewhere);

  // Fetched before the close, because the same node is asked about its document again afterwards.
  articletest::Node editedItem = rig.item(QStringLiteral("Edited"));
  QCOMPARE(rig.pane->DocumentOf(editedItem), static_cast<framework::Document*>(editedDoc));
  framework::ScriptedMessages messages;
  // Closes the frame directly, so the pane can be asked straight after the close itself. The
  // document pointer is not used again from here on.
  editedDoc->views().front()->frame()->close();
  QVERIFY2(rig.pane->DocumentOf(editedItem) == nullptr, "the pane forgets the document as it closes");
  rig.close(untouchedDoc);
  QVERIFY2(messages.shown().empty(), "closing never asks");
  // The edit arrives although no question was asked: closing is itself a save for a changed
  // article.
  QCOMPARE(rig.stored(edited).code, kSample.code + "x");
  QCOMPARE(rig.stored(untouched).code, std::string("changed elsewhere"));
  QVERIFY(rig.articleTemplate.documents().empty());
}

void ArticleWindowTest::saveArticleDatabaseStoresEveryChangedArticle() {
  ArticleWindowRig rig(qvtest::freshFolder("saveall"));
  const int htmlEdited = rig.addArticle("Html edited", kSample);
  const int codeEdited = rig.addArticle("Code edited", kSample);
  const int untouched = rig.addArticle("Untouched", kSample);
  CArticleDoc* htmlDoc = rig.open(htmlEdited);
  CArticleDoc* codeDoc = rig.open(codeEdited);
  CArticleDoc* untouchedDoc = rig.open(untouched);
  // One article is changed in the HTML editor and another in the code editor, so a save that looks
  // at one editor alone would miss one of them.
  typeInto(rig.html(htmlDoc), QStringLiteral(" typed"));
  appendCode(*rig.code(codeDoc), "// appended\n");
  // Another program changes the untouched article meanwhile: saving must not overwrite it.
  StoredContent changedElsewhere = kSample;
  changedElsewhere.code = "changed elsewhere";
  rig.store(untouched, changedElsewhere);

  // The pane's Save button, as the user clicks it.
  framework::ScriptedMessages messages;
  QAction* save = rig.pane->Action(res::ID_SAVE_ARTICLE_DATABASE);
  QVERIFY(save != nullptr && save->isEnabled());
  // The click goes to the tool bar's own button, which also proves that the action is on the tool
  // bar and wired to it.
  QWidget* button = rig.pane->ToolBar()->widgetForAction(save);
  QVERIFY(button != nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  QVERIFY2(messages.shown().empty(), "saving never asks");

  // The content is stored as blobs of the files' bytes, so the tool compares bytes.
  const auto storedCode = [&rig](int id) {
    // The tool ends the row with a line break, so the expected values below add "\n" to the
    // hexadecimal text.
    return rig.tool("SELECT hex(code) FROM content_table WHERE node_id=" + std::to_string(id) + ";");
  };
  // With a blob as the second argument too, instr() looks for a sequence of bytes. The comparison
  // prints 1 when the typed text follows the umlaut word directly.
  QCOMPARE(rig.tool("SELECT instr(html_text, x'" + hex("Grüße typed") +
                    "') > 0 FROM content_table WHERE node_id=" + std::to_string(htmlEdited) + ";"),
           std::string("1\n"));
  QCOMPARE(storedCode(codeEdited), hex(kSample.code + "// appended\n") + "\n");
  // Proves that the save skipped the unmodified window, whose editor still holds the sample code.
  QCOMPARE(storedCode(untouched), hex("changed elsewhere") + "\n");
  for (CArticleDoc* doc : {htmlDoc, codeDoc, untouchedDoc}) {
    QVERIFY2(!rig.html(doc)->IsModified() && !rig.code(doc)->IsModified(), "stored, so unchanged again");
    QVERIFY2(!doc->isClosing(), "the windows stay open");
  }
  QCOMPARE(rig.articleTemplate.documents().size(), std::size_t(3));

  // A store that fails says why and, by default, keeps the text and stops; nothing is dropped.
  typeInto(rig.html(htmlDoc), QStringLiteral(" again"));
  appendCode(*rig.code(codeDoc), "// again\n");
  // Without a wait the locked database fails at once instead of holding up the test for the normal
  // timeout.
  if (auto* sqlite = dynamic_cast<CSqlite3Connect*>(rig.pane->GetDatabase()))
    sqlite->SetBusyTimeout(std::chrono::milliseconds(0));
  {
    platform::SqliteConnection other;
    other.open(rig.databasePath);
    // An exclusive transaction keeps the program's connection from writing; execute() returns 0
    // when SQLite reports success.
    QCOMPARE(other.execute("BEGIN EXCLUSIVE"), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    // The lock has to end before the second click below, which is expected to succeed.
    other.execute("ROLLBACK");
  }
  // Two articles are changed but one box is shown: with no answer queued the default Cancel
  // applies and the run stops at the first failure.
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY2(messages.texts().front().startsWith(QStringLiteral("Saving to database failed!\n\nAnother program kept")),
           qPrintable(messages.texts().front()));
  QCOMPARE(messages.shown().front().defaultButton, QMessageBox::Cancel);
  // Neither article counts as stored, whether its save failed or was not tried.
  QVERIFY(rig.html(htmlDoc)->IsModified() && rig.code(codeDoc)->IsModified());
  // The same click without the lock stores both, and the box count stays at the 1 from before.
  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(messages.shown().size(), std::size_t(1));
  QCOMPARE(storedCode(codeEdited), hex(kSample.code + "// appended\n// again\n") + "\n");
}

void ArticleWindowTest::aLanguageChangeIsAChangeOfTheArticle() {
  ArticleWindowRig rig(qvtest::freshFolder("language"));
  const int saved = rig.addArticle("Saved", kSample);
  const int closed = rig.addArticle("Closed", kSample);
  // The language is stored as readable text, so it needs no hexadecimal form here.
  const auto storedLanguage = [&rig](int id) {
    return rig.tool("SELECT language FROM content_table WHERE node_id=" + std::to_string(id) + ";");
  };
  // Picks the language in the Code tab's box, as the user does.
  const auto choose = [](CCodeEditView* code, const char* language) {
    QComboBox* combo = code->LanguageCombo();
    const int index = combo->findText(QString::fromUtf8(language));
    // A failed QVERIFY leaves just this lambda. The failure is recorded, but the test itself goes
    // on.
    QVERIFY(index >= 0);
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so the signal is emitted by hand as well.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  };

  CArticleDoc* doc = rig.open(saved);
  CCodeEditView* code = rig.code(doc);
  rig.articleView(doc)->TabControl()->setCurrentIndex(1);
  choose(code, "C++");
  QVERIFY2(!code->IsModified(), "the language it already has is no change");
  choose(code, "Python");
  QVERIFY(code->IsModified());
  // The state is found by comparison with the stored language, not by a flag that once set stays
  // set: C++, Python, C++ ends unmodified.
  choose(code, "C++");
  QVERIFY2(!code->IsModified(), "back to the stored language");
  choose(code, "Python");
  framework::ScriptedMessages messages;
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QCOMPARE(storedLanguage(saved), std::string("Python\n"));
  // Storing a new language writes the row again, and the code in it must come through unchanged.
  QCOMPARE(rig.stored(saved).code, kSample.code);
  QVERIFY(!code->IsModified());

  // Only the language changed, then the window closes: stored without a question.
  CArticleDoc* closing = rig.open(closed);
  // The text editors stay untouched, so the language alone has to be enough to make closing store
  // the article.
  choose(rig.code(closing), "Java");
  rig.close(closing);
  QCOMPARE(storedLanguage(closed), std::string("Java\n"));
  QVERIFY(messages.shown().empty());
  CArticleDoc* reopened = rig.open(closed);
  QCOMPARE(rig.code(reopened)->GetLanguage(), std::string("Java"));
  QCOMPARE(rig.code(reopened)->LanguageCombo()->currentText(), QStringLiteral("Java"));
  QVERIFY(!rig.code(reopened)->IsModified());
}

void ArticleWindowTest::deletedArticlesCloseTheirWindowsUnstored() {
  ArticleWindowRig rig(qvtest::freshFolder("deleted"));
  const int alone = rig.addArticle("Alone", kSample);
  const int stage = rig.pane->GetDatabase()->AddArticleStage(0, "Stage");
  const int inside = rig.pane->GetDatabase()->AddArticle(stage, "Inside");
  rig.store(inside, kSample);
  // The stage and its article went straight into the database, so the tree does not show them
  // until it is reloaded.
  rig.pane->ReloadTree();
  // A new connection per call, so the count is what another program would see at that moment.
  const auto contentRows = [&rig](int articleId) {
    platform::SqliteConnection reader;
    reader.open(rig.databasePath);
    return reader.scalarInt("SELECT count(*) FROM content_table WHERE node_id=" + std::to_string(articleId) + ";");
  };
  const auto select = [&rig](const char* name) {
    const articletest::Tree tree = rig.tree();
    tree->setCurrentItem(rig.item(QString::fromUtf8(name)));
  };
  // The pointer passed in may already be dangling, so it is compared but not dereferenced;
  // isClosing() is called on the pointer from the template's own list. A document that is closing
  // counts as closed although it is still listed.
  const auto isOpen = [&rig](CArticleDoc* document) {
    for (framework::Document* open : rig.articleTemplate.documents())
      if (open == document && !open->isClosing()) return true;
    return false;
  };

  // Edited windows of a stored article, of one inside a stage, and of a new article.
  CArticleDoc* aloneDoc = rig.open(alone);
  appendCode(*rig.code(aloneDoc), "edited after the delete was asked");
  CArticleDoc* insideDoc = rig.open(inside);
  appendCode(*rig.code(insideDoc), "edited too");
  // The selection decides where the new article goes: it has to land inside the stage that is
  // deleted later.
  select("Stage");
  rig.pane->OnNewArticle();
  // The new article becomes the current item, so its id can be read there. The id is then matched
  // with the document opened last.
  const int fresh = rig.tree()->currentItem()->data(0, CArticleTreeView::kNodeIdRole).toInt();
  auto* freshDoc = qobject_cast<CArticleDoc*>(rig.articleTemplate.documents().back());
  QVERIFY(freshDoc != nullptr && freshDoc->GetArticleId() == fresh);
  appendCode(*rig.code(freshDoc), "never stored");

  framework::ScriptedMessages messages;
  // Answers the question about the deletion. A save attempted by the closing window would show up
  // as an extra box in the count below.
  messages.answer(QMessageBox::Yes);
  select("Alone");
  rig.pane->OnDeleteArticle();
  QVERIFY(!isOpen(aloneDoc));
  QCOMPARE(contentRows(alone), 0);
  // Deleting one article must leave the windows of the others open.
  QVERIFY(isOpen(insideDoc));

  messages.answer(QMessageBox::Yes);
  select("Stage");
  // Deleting the stage takes both articles inside it along, the stored one and the one whose
  // content was never saved.
  rig.pane->OnDeleteSelected();
  QVERIFY(!isOpen(insideDoc));
  QVERIFY(!isOpen(freshDoc));
  // Documents are destroyed through deferred deletion, which has to be delivered by hand here
  // because no event loop is running. Until then closed documents may still be in the template's
  // list.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(rig.articleTemplate.documents().empty());
  // Only the two questions: no save was tried, so none failed.
  QCOMPARE(messages.shown().size(), std::size_t(2));
  // Both closed windows inside the stage held edits; a save on closing would have left rows for
  // nodes that no longer exist.
  for (int id : {alone, inside, fresh}) QCOMPARE(contentRows(id), 0);
  platform::SqliteConnection reader;
  reader.open(rig.databasePath);
  QCOMPARE(reader.scalarInt("SELECT count(*) FROM content_table;"), 0);
  QCOMPARE(reader.scalarInt("SELECT count(*) FROM tree_table;"), 0);
}

void ArticleWindowTest::commandsFollowTheSelectedTab() {
  ArticleWindowRig rig(qvtest::freshFolder("routing"));
  CArticleDoc* doc = rig.open(rig.addArticle("Routing", kSample));
  CArticleView* view = rig.articleView(doc);
  CHtmlTextView* html = rig.html(doc);
  CCodeEditView* code = rig.code(doc);
  auto* frame = qobject_cast<CArticleFrame*>(view->frame());
  QVERIFY(frame != nullptr);

  // Opening an article makes the HTML editor the active view, not the article view around it, so
  // the editor's commands work at once.
  QCOMPARE(rig.frame.activeView(), static_cast<framework::View*>(html));
  QVERIFY(isEnabled(rig.frame, res::ID_FORMAT_BOLD));
  html->Editor()->selectAll();
  QVERIFY(rig.frame.routeCommand(res::ID_EDIT_COPY));
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Hello world Grüße"));

  // No focus is set by the test: changing the tab has to move the active view by itself.
  view->TabControl()->setCurrentIndex(1);
  QCOMPARE(rig.frame.activeView(), static_cast<framework::View*>(code));
  QVERIFY2(!isEnabled(rig.frame, res::ID_EDIT_COPY), "nothing selected in the code");
  QVERIFY2(!isEnabled(rig.frame, res::ID_FORMAT_BOLD), "no target handles Format in the Code tab");
  // Loading the text must not leave an undo step, or Undo would empty a freshly opened article.
  QVERIFY(!isEnabled(rig.frame, res::ID_EDIT_UNDO));
  // Sent through the frame, unlike the direct selectAll() on the HTML editor above, to prove that
  // the command reaches the code editor.
  QVERIFY(rig.frame.routeCommand(res::ID_EDIT_SELECT_ALL));
  QVERIFY(isEnabled(rig.frame, res::ID_EDIT_COPY));
  QVERIFY(rig.frame.routeCommand(res::ID_EDIT_COPY));
  QCOMPARE(QApplication::clipboard()->text().toStdString(), kSample.code);

  // Paste and Undo reach the code editor too, and Save still reaches the document.
  QVERIFY(rig.frame.routeCommand(res::ID_EDIT_PASTE));
  // The clipboard's text replaced an equal selection, so the text looks the same; the undo step is
  // what shows that the paste took place.
  QVERIFY(isEnabled(rig.frame, res::ID_EDIT_UNDO));
  QVERIFY(rig.frame.routeCommand(res::ID_EDIT_UNDO));
  QCOMPARE(codeText(*code), kSample.code);
  appendCode(*code, "y");
  // The editor has no part in this command, so it has to travel on from the view to the document.
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QCOMPARE(rig.stored(doc->GetArticleId()).code, kSample.code + "y");

  // Focus on the tab bar or the view's own area changes nothing.
  view->TabControl()->tabBar()->setFocus();
  // The tab bar is no editor. If its focus changed the active view, the Edit commands would lose
  // their target after a click on a tab.
  QCOMPARE(rig.frame.activeView(), static_cast<framework::View*>(code));
  view->TabControl()->setCurrentIndex(0);
  QCOMPARE(rig.frame.activeView(), static_cast<framework::View*>(html));
}

void ArticleWindowTest::badStoredContentLoadsAndSurvivesASave_data() {
  QTest::addColumn<QByteArray>("html");
  QTest::addColumn<QByteArray>("code");
  QTest::addColumn<QString>("language");
  // Zero or more means just that the language must be selected; the test then compares the box's
  // text and not this number.
  QTest::addColumn<int>("comboIndex");  // -1: no selection
  QTest::newRow("html that is not html") << QByteArray("just text & <unclosed <b>tags") << QByteArray("c") << QString()
                                         << -1;
  // The lengths are given because a plain C string would end at the first zero byte: 3 + 1 + 1 + 1
  // + 4 = 10 for the HTML and 4 for the code, whose last byte is itself zero.
  QTest::newRow("zero bytes") << QByteArray("<p>a\0b</p>", 10) << QByteArray("a\0b\0", 4) << QString() << -1;
  // These bytes are not valid UTF-8. A code path that went through QString would replace them and
  // fail the byte comparison.
  QTest::newRow("invalid utf-8") << QByteArray("<p>\xff\xfe bad \xc3</p>") << QByteArray("x = \"\xff\xc3\";")
                                 << QStringLiteral("Python") << 0;
  QTest::newRow("language not a scheme") << QByteArray("<p>x</p>") << QByteArray("y") << QStringLiteral("Cobol") << -1;
  // The language selects a scheme file by name, so a name that climbs out of the folder must be
  // kept as data but match no entry.
  QTest::newRow("language like a path") << QByteArray("<p>x</p>") << QByteArray("y")
                                        << QStringLiteral("../../etc/passwd") << -1;
  QTest::newRow("hidden language name") << QByteArray("<p>x</p>") << QByteArray("y") << QStringLiteral(".C++") << -1;
}

void ArticleWindowTest::badStoredContentLoadsAndSurvivesASave() {
  QFETCH(QByteArray, html);
  QFETCH(QByteArray, code);
  QFETCH(QString, language);
  QFETCH(int, comboIndex);
  // Named after the row, so the files of each case stay apart.
  ArticleWindowRig rig(qvtest::freshFolder(QTest::currentDataTag()));
  const StoredContent content{html.toStdString(), "", code.toStdString(), language.toStdString()};
  const int id = rig.addArticle("Bad", content);
  CArticleDoc* doc = rig.open(id);
  QVERIFY(doc != nullptr);
  CCodeEditView* codeView = rig.code(doc);
  QCOMPARE(codeText(*codeView), content.code);
  // The unknown name is kept as it was stored, even when the box has nothing to show for it.
  QCOMPARE(codeView->GetLanguage(), content.language);
  if (comboIndex >= 0) {
    QCOMPARE(codeView->LanguageCombo()->currentText(), language);
  } else {
    QCOMPARE(codeView->LanguageCombo()->currentIndex(), -1);
  }
  QVERIFY(!rig.html(doc)->IsModified() && !codeView->IsModified());

  // An edit stores every byte of the code again, and the language as it was.
  appendCode(*codeView, "+");
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  const StoredContent stored = rig.stored(id);
  QCOMPARE(stored.code, content.code + "+");
  // A save that took the language from the box would lose it in the rows where nothing is
  // selected.
  QCOMPARE(stored.language, content.language);
  QVERIFY(rig.leftoverTemporaryFiles().empty());
}

void ArticleWindowTest::lockedDatabaseKeepsTheEditorsModified() {
  ArticleWindowRig rig(qvtest::freshFolder("locked"));
  const int id = rig.addArticle("Locked", kSample);
  CArticleDoc* doc = rig.open(id);
  if (auto* sqlite = dynamic_cast<CSqlite3Connect*>(rig.pane->GetDatabase()))
    sqlite->SetBusyTimeout(std::chrono::milliseconds(0));
  // Both editors are changed, so the test can see that a failed store clears neither of them.
  typeInto(rig.html(doc), QStringLiteral("!"));
  appendCode(*rig.code(doc), "!");

  framework::ScriptedMessages messages;
  {
    platform::SqliteConnection other;
    other.open(rig.databasePath);
    QCOMPARE(other.execute("BEGIN EXCLUSIVE"), 0);
    // Handled inside the block, while the other connection holds its exclusive lock.
    QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
    other.execute("ROLLBACK");
  }
  QVERIFY2(saidUnsaved(messages, kLockedReason), qPrintable(messages.texts().join(QLatin1Char('|'))));
  QCOMPARE(messages.shown().front().icon, framework::MessageIcon::Error);
  QVERIFY2(rig.html(doc)->IsModified() && rig.code(doc)->IsModified(), "a failed store keeps both modified");
  // The old code is still stored: a failed save leaves no half-written article.
  QCOMPARE(rig.stored(id).code, kSample.code);
  QVERIFY(rig.leftoverTemporaryFiles().empty());

  // Once the lock is gone, the next save stores the change.
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  // The count is still the 1 from the failed save, so the second one ended without a message.
  QCOMPARE(messages.shown().size(), std::size_t(1));
  QCOMPARE(rig.stored(id).code, kSample.code + "!");
  QVERIFY(!rig.html(doc)->IsModified() && !rig.code(doc)->IsModified());
}

void ArticleWindowTest::unusableTemporaryFolderLoadsNothingAndStoresNothing() {
  ArticleWindowRig rig(qvtest::freshFolder("notemp"));
  const int id = rig.addArticle("No temp", kSample);
  CArticleDoc* doc = rig.open(id);
  appendCode(*rig.code(doc), "edit");
  typeInto(rig.html(doc), QStringLiteral("edit"));
  // Taken after the edits, to show that a failed load keeps unsaved text and not just the text
  // first loaded.
  const std::string codeBefore = codeText(*rig.code(doc));
  const QString htmlBefore = htmlText(rig.html(doc));

  // The folder does not exist, so no temporary file can be created. The change works on an open
  // window because the variable is read when a file is needed; it applies to the whole process.
  qputenv("TMPDIR", QByteArray::fromStdString((rig.folder / "missing").string()));
  framework::ScriptedMessages messages;
  // The load fails before it touches either editor, so a caller that gets false still has the
  // earlier text.
  QVERIFY(!doc->LoadArticle("No temp", id));
  QCOMPARE(codeText(*rig.code(doc)), codeBefore);
  QCOMPARE(htmlText(rig.html(doc)), htmlBefore);
  QVERIFY2(messages.shown().empty(), "a failed load shows nothing");

  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QVERIFY2(saidUnsaved(messages, kUnwrittenReason), qPrintable(messages.texts().join(QLatin1Char('|'))));
  QCOMPARE(rig.stored(id).code, kSample.code);
  QVERIFY(rig.html(doc)->IsModified() && rig.code(doc)->IsModified());

  // With the folder back, closing stores the edits.
  qputenv("TMPDIR", QByteArray::fromStdString(rig.temporaryFolder.string()));
  rig.close(doc);
  QCOMPARE(rig.stored(id).code, kSample.code + "edit");
  // Still the one box from the failed Save; the close that stored the edits said nothing.
  QCOMPARE(messages.shown().size(), std::size_t(1));
}

void ArticleWindowTest::failedTemporaryWriteStoresNothing() {
  ArticleWindowRig rig(qvtest::freshFolder("shortwrite"));
  const int id = rig.addArticle("Short write", kSample);
  CArticleDoc* doc = rig.open(id);
  appendCode(*rig.code(doc), "lost?");
  framework::ScriptedMessages messages;
  {
    // Files may not grow past a few bytes for a moment: the HTML write fails part way.
    struct FileSizeLimit {
      // Keeps the limit found at the start, so the destructor can put back exactly that.
      rlimit previous{};
      // Exceeding the limit normally raises a signal that ends the process. With the signal
      // ignored, the write returns an error instead, which is the case to test.
      FileSizeLimit() {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        // Just the soft limit is lowered. The hard limit stays, since an ordinary process could
        // not raise that again. Sixteen bytes are enough to start the HTML but not to finish it.
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      // Runs at the end of the block even when the check inside fails, so later tests can write
      // files again.
      ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous); }
    } limit;
    QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  }
  QVERIFY2(saidUnsaved(messages, kUnwrittenReason), qPrintable(messages.texts().join(QLatin1Char('|'))));
  QCOMPARE(rig.stored(id).code, kSample.code);
  // The HTML write failed first, and the code must not be marked as stored on the strength of a
  // save that did not finish.
  QVERIFY2(rig.code(doc)->IsModified(), "the code keeps its change for the next save");
  QVERIFY(rig.leftoverTemporaryFiles().empty());
  // The limit is lifted by now, so the same command stores the kept text.
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QCOMPARE(rig.stored(id).code, kSample.code + "lost?");
}

void ArticleWindowTest::articleWithoutContentLoadsNothingSilently() {
  ArticleWindowRig rig(qvtest::freshFolder("nocontent"));
  // The article has a node in the tree but no content row.
  const int id = rig.addArticle("Never saved", {}, false);
  framework::ScriptedMessages messages;
  CArticleDoc* doc = rig.open(id);
  QVERIFY(doc != nullptr);
  // False means that nothing was loaded. The window opens all the same, because a new article has
  // to be editable.
  QVERIFY(!doc->LoadArticle("Never saved", id));
  QVERIFY(messages.shown().empty());
  QCOMPARE(htmlText(rig.html(doc)), QString());
  QCOMPARE(codeText(*rig.code(doc)), std::string());
  QVERIFY(rig.leftoverTemporaryFiles().empty());

  // Its first save creates the content row.
  appendCode(*rig.code(doc), "first");
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QCOMPARE(rig.stored(id).code, std::string("first"));
}

void ArticleWindowTest::htmlFormatCommands() {
  ArticleWindowRig rig(qvtest::freshFolder("format"));
  CArticleDoc* doc = rig.open(rig.addArticle("Format", kSample));
  CHtmlTextView* html = rig.html(doc);
  QColor nextColor;
  QString nextImage;
  std::optional<QFont> nextFont;
  // The dialogs are replaced by functions that return these variables by reference, so an
  // assignment below decides what the next dialog answers. An invalid colour, an empty optional
  // and an empty path each stand for a cancelled dialog.
  html->SetDialogs({[&](QWidget*) { return nextColor; }, [&](QWidget*, const QFont&) { return nextFont; },
                    [&](QWidget*) { return nextImage; }, [](QWidget*, QPrinter&) { return false; }});
  QTextEdit* edit = html->Editor();

  // The caret in bold text: Bold is checked; Left Align is the paragraph's alignment.
  QTextCursor cursor = edit->document()->find(QStringLiteral("world"));
  edit->setTextCursor(cursor);
  QCOMPARE(checkMark(rig.frame, res::ID_FORMAT_BOLD), std::optional<bool>(true));
  QCOMPARE(checkMark(rig.frame, res::ID_FORMAT_ITALIC), std::optional<bool>(false));
  QCOMPARE(checkMark(rig.frame, res::ID_ALIGN_LEFT), std::optional<bool>(true));
  QCOMPARE(checkMark(rig.frame, res::ID_ALIGN_CENTER), std::optional<bool>(false));
  QVERIFY2(isEnabled(rig.frame, res::ID_EDIT_UNDO), "Undo has no update handler");

  // The three alignments exclude each other, so checking Center has to clear Left.
  rig.frame.routeCommand(res::ID_ALIGN_CENTER);
  QCOMPARE(checkMark(rig.frame, res::ID_ALIGN_CENTER), std::optional<bool>(true));
  QCOMPARE(checkMark(rig.frame, res::ID_ALIGN_LEFT), std::optional<bool>(false));
  rig.frame.routeCommand(res::ID_ALIGN_RIGHT);
  QCOMPARE(checkMark(rig.frame, res::ID_ALIGN_RIGHT), std::optional<bool>(true));
  // The word was bold, so the command turns it off; Italic and Underline, off before, are turned
  // on.
  rig.frame.routeCommand(res::ID_FORMAT_BOLD);
  QCOMPARE(checkMark(rig.frame, res::ID_FORMAT_BOLD), std::optional<bool>(false));
  rig.frame.routeCommand(res::ID_FORMAT_ITALIC);
  rig.frame.routeCommand(res::ID_FORMAT_UNDERLINE);
  QCOMPARE(checkMark(rig.frame, res::ID_FORMAT_ITALIC), std::optional<bool>(true));
  QCOMPARE(checkMark(rig.frame, res::ID_FORMAT_UNDERLINE), std::optional<bool>(true));
  // The keys the Format menu names run the same commands in the editor and type nothing.
  const QString typed = htmlText(html);
  // The keys toggle once more from the state left above: bold goes from off to on, italic and
  // underline from on to off.
  QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_I, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(checkMark(rig.frame, res::ID_FORMAT_BOLD), std::optional<bool>(true));
  QCOMPARE(checkMark(rig.frame, res::ID_FORMAT_ITALIC), std::optional<bool>(false));
  QCOMPARE(checkMark(rig.frame, res::ID_FORMAT_UNDERLINE), std::optional<bool>(false));
  // A key that was not taken as a command could have put a character in place of the selected
  // word.
  QCOMPARE(htmlText(html), typed);

  // A cancelled colour dialog changes nothing; orange is applied as #FF8000.
  edit->setTextCursor(edit->document()->find(QStringLiteral("Hello")));
  // After this call the editor counts as unmodified despite the formatting above, which makes the
  // check after the cancelled dialog meaningful.
  html->EnterDesignMode();
  const QString before = edit->toHtml();
  nextColor = QColor();
  rig.frame.routeCommand(res::ID_FORMAT_COLOR);
  QCOMPARE(edit->toHtml(), before);
  QVERIFY(!html->IsModified());
  // In hexadecimal 255 is ff, 128 is 80 and 0 is 00, giving #ff8000.
  nextColor = QColor(255, 128, 0);
  rig.frame.routeCommand(res::ID_FORMAT_COLOR);
  QCOMPARE(edit->textCursor().charFormat().foreground().color().name(), QStringLiteral("#ff8000"));

  nextFont = QFont(QStringLiteral("Serif"), 20);
  rig.frame.routeCommand(res::ID_FORMAT_FONT);
  QCOMPARE(edit->textCursor().charFormat().fontPointSize(), 20.0);

  // Insert Image puts a reference to the chosen local file at the caret.
  const fs::path picture = rig.folder / "picture.png";
  QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(picture.string()));
  nextImage = QString::fromStdString(picture.string());
  // Also drops the selection, so the image is added at the end and does not replace "Hello".
  edit->moveCursor(QTextCursor::End);
  rig.frame.routeCommand(res::ID_INSERT_IMAGE);
  QVERIFY(edit->toHtml().contains(QStringLiteral("<img src=\"%1\"").arg(nextImage)));
  nextImage.clear();
  const QString withImage = edit->toHtml();
  rig.frame.routeCommand(res::ID_INSERT_IMAGE);
  QCOMPARE(edit->toHtml(), withImage);

  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  // Colour and image have to survive the way through the temporary file into the database; the
  // image is stored as its path, not as picture data.
  const std::string stored = rig.stored(doc->GetArticleId()).html;
  QVERIFY(stored.find("#ff8000") != std::string::npos);
  QVERIFY(stored.find(picture.string()) != std::string::npos);
}

void ArticleWindowTest::htmlSaveWritesUtf8AndFailsVisibly() {
  const fs::path folder = qvtest::freshFolder("htmlsave");
  CHtmlTextView view;
  // These characters take two, three and four bytes in UTF-8, and the last one is a surrogate pair
  // in a QString, so a wrong conversion shows up somewhere.
  view.Editor()->insertPlainText(QStringLiteral("Grüße 日本 😀"));
  QVERIFY(view.SaveHtml(folder / "out.html"));
  std::string bytes;
  QVERIFY(database::readContentFile(folder / "out.html", bytes));
  QVERIFY(bytes.rfind("<!DOCTYPE", 0) == 0);
  // The characters themselves must be in the file, not numeric entities for them.
  QVERIFY(bytes.find("Grüße 日本 😀") != std::string::npos);
  // Writing a file does not yet mean that the article is stored, so clearing the state is left to
  // the caller.
  QVERIFY2(view.IsModified(), "SaveHtml keeps the modified state");

  // Loading it back gives the same text, as does a copy made through a temporary file.
  CHtmlTextView other;
  QVERIFY(other.LoadFromFile(folder / "out.html"));
  QCOMPARE(other.Editor()->toPlainText(), QStringLiteral("Grüße 日本 😀"));
  QVERIFY(!other.IsModified());
  QVERIFY(view.SaveHtmlViaTempFile(folder / "copy.html"));
  std::string copied;
  QVERIFY(database::readContentFile(folder / "copy.html", copied));
  // The detour through a temporary file must not change a byte.
  QCOMPARE(copied, bytes);

  // A file that cannot be read leaves the editor as it was; one that cannot be written fails.
  QVERIFY(!other.LoadFromFile(folder / "missing.html"));
  QCOMPARE(other.Editor()->toPlainText(), QStringLiteral("Grüße 日本 😀"));
  QVERIFY(!view.SaveHtml(folder / "no" / "such" / "folder.html"));
  QVERIFY(!view.SaveHtmlViaTempFile(folder / "no" / "such" / "folder.html"));
}

void ArticleWindowTest::codeEditorLoadRules() {
  const fs::path folder = qvtest::freshFolder("codeload");
  // Settings that give the tab width 4 (every other key is sent as absent).
  const fs::path settings = *articles::editorSettingsFilePath();
  database::writeContentFile(settings, "<Scintilla><tab.width>4</tab.width></Scintilla>");
  // Removes the settings file on every way out, including the early return of a failed QVERIFY.
  struct RemoveSettings {
    fs::path path;
    ~RemoveSettings() { fs::remove(path); }
  } removeSettings{settings};
  CCodeEditView view({"b", "a"});
  CScintillaWnd& editor = *view.Scintilla();
  // The length is explicit so that the zero byte in the middle is written: 3 + 1 + 3 = 7.
  database::writeContentFile(folder / "code.tmp", std::string("one\0two", 7));
  database::writeContentFile(folder / "empty.tmp", "");

  QVERIFY(view.LoadFile(folder / "code.tmp", "a"));
  QCOMPARE(codeText(view), std::string("one\0two", 7));
  QVERIFY(!view.IsModified());
  // Undo must not be able to take back the load and bring up the text of an earlier article.
  QCOMPARE(editor.Send(sci::kCanUndo), 0);
  QCOMPARE(view.LanguageCombo()->currentText(), QStringLiteral("a"));

  // The same language again applies no settings: a width set by hand stays.
  editor.Send(sci::kSetTabWidth, 13);
  QVERIFY(view.LoadFile(folder / "empty.tmp", "a"));
  QCOMPARE(editor.Send(kGetTabWidth), 13);
  QCOMPARE(codeText(view), std::string());
  QVERIFY(!view.IsModified());
  QCOMPARE(editor.Send(sci::kCanUndo), 0);
  // A different one applies the settings again before the text is set.
  QVERIFY(view.LoadFile(folder / "code.tmp", "b"));
  QCOMPARE(editor.Send(kGetTabWidth), 4);

  // A missing file: the language is set all the same, the text stays.
  QVERIFY(!view.LoadFile(folder / "missing.tmp", "c"));
  QCOMPARE(view.GetLanguage(), std::string("c"));
  QCOMPARE(view.LanguageCombo()->currentIndex(), -1);
  QCOMPARE(codeText(view), std::string("one\0two", 7));

  // SaveFile writes every byte and leaves the save point to the document.
  appendCode(view, "\n");
  QVERIFY(view.SaveFile(folder / "saved.tmp"));
  std::string saved;
  QVERIFY(database::readContentFile(folder / "saved.tmp", saved));
  QCOMPARE(saved, std::string("one\0two\n", 8));
  // The caller calls SetSavePoint() once the text has really reached the database; until then a
  // failure can keep the change.
  QVERIFY(view.IsModified());
  view.SetSavePoint();
  QVERIFY(!view.IsModified());
  QVERIFY(!view.SaveFile(folder / "no" / "such" / "file.tmp"));
}

void ArticleWindowTest::languageComboIsSortedAndRecolours() {
  CCodeEditView view(shippedSchemeNames());
  QComboBox* combo = view.LanguageCombo();
  QVERIFY(combo->count() >= 17);
  QCOMPARE(combo->currentIndex(), -1);
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  QStringList sorted = items;
  // Names are compared by their UTF-8 bytes and not by the rules of a locale, so capitals come
  // before small letters.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); });
  QCOMPARE(items, sorted);
  QCOMPARE(combo->view()->minimumWidth(), 150);

  view.Scintilla()->SetSchemeFolder(shippedSchemeFolder());
  appendCode(view, "int value = 42;\n");
  // Appending the text was an edit; the save point makes the view unmodified, so a later change
  // can come from the language alone.
  view.SetSavePoint();
  // Style 0 at the first character shows that nothing is coloured before a language is chosen.
  QCOMPARE(view.Scintilla()->Send(sci::kGetStyleAt, 0), 0);
  const int cpp = combo->findText(QStringLiteral("C++"));
  QVERIFY(cpp >= 0);
  // The box's own index is not changed here, so the handler has to work with the index that the
  // signal carries.
  emit combo->activated(cpp);
  QCOMPARE(view.GetLanguage(), std::string("C++"));
  QVERIFY2(view.Scintilla()->Send(sci::kGetStyleAt, 0) != 0, "the keyword is coloured at once");
  // Scintilla's own flag covers the text alone, whereas IsModified() also takes the language into
  // account; here they differ.
  QVERIFY2(view.Scintilla()->Send(sci::kGetModify) == 0, "choosing a language leaves the text unchanged");
  QVERIFY2(view.IsModified(), "but the language is a change to store");
  QCOMPARE(codeText(view), std::string("int value = 42;\n"));
}

void ArticleWindowTest::codeEditorContextMenuTargetsTheView() {
  CCodeEditView view;
  view.resize(300, 200);
  view.show();
  appendCode(view, "text");
  // Turns off Scintilla's built-in popup menu, so the view's own menu is the one that can appear.
  view.Scintilla()->Send(sci::kUsePopup, 0);
  framework::ScriptedPopups popups;
  // Queued before the event, because the menu is shown and answered while the event is being
  // handled.
  popups.choose(res::ID_EDIT_SELECT_ALL);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view.Scintilla()->mapToGlobal(QPoint(10, 10)));
  // A scroll area gets its mouse and menu events through the viewport, so the event is sent there
  // and not to the editor itself.
  QApplication::sendEvent(view.Scintilla()->viewport(), &event);
  QCOMPARE(popups.offered().size(), std::size_t(1));
  QStringList texts;
  for (const framework::OfferedItem& item : popups.offered().front())
    if (item.commandId != 0) texts << item.text;
  QCOMPARE(texts.size(), 6);
  // All four characters of "text" are selected, so the chosen command went to this view.
  QCOMPARE(view.Scintilla()->Send(sci::kGetSelectionEnd) - view.Scintilla()->Send(sci::kGetSelectionStart), 4);
}

void ArticleWindowTest::richTextViewSavesAndLoadsRtf() {
  const fs::path folder = qvtest::freshFolder("richtext");
  CRichTextView view;
  // Called by hand because no document template creates this view; the wrap mode and the font
  // checked next are set by then.
  view.onInitialUpdate();
  QCOMPARE(view.Editor()->lineWrapMode(), QTextEdit::NoWrap);
  QCOMPARE(view.Editor()->document()->defaultFont().family(), QStringLiteral("Courier New"));
  QTextEdit* edit = view.Editor();
  // Two paragraphs with umlauts, an emoji beyond the basic plane and a web address, to put the RTF
  // conversion through its harder cases.
  edit->setPlainText(QStringLiteral("plain Grüße 😀\nsecond see https://example.org/x"));
  edit->setTextCursor(edit->document()->find(QStringLiteral("plain")));
  QVERIFY(view.handleCommand(res::ID_FORMAT_BOLD));
  QVERIFY(view.handleCommand(res::ID_ALIGN_CENTER));
  // The view is asked directly, without a router, so the update object is built here and read
  // afterwards.
  framework::CommandUpdate bold(res::ID_FORMAT_BOLD);
  QVERIFY(view.handleUpdate(bold));
  QCOMPARE(bold.checked(), std::optional<bool>(true));
  view.SetColorDialog([](QWidget*) { return QColor(255, 128, 0); });
  edit->setTextCursor(edit->document()->find(QStringLiteral("second")));
  QVERIFY(view.handleCommand(res::ID_FORMAT_COLOR));
  view.SetColorDialog([](QWidget*) { return QColor(); });
  // A cancelled colour dialog still counts as a handled command, so the result is true.
  QVERIFY(view.handleCommand(res::ID_FORMAT_COLOR));

  QVERIFY(view.SaveRtf(folder / "a.rtf"));
  CRichTextView other;
  other.onInitialUpdate();
  QVERIFY(other.LoadRtf(folder / "a.rtf"));
  QCOMPARE(other.Editor()->toPlainText(), edit->toPlainText());
  // Both documents are converted and compared as RTF, which covers the bold text, the colour and
  // the alignment in one check.
  QVERIFY(articles::toRtfDocument(*other.Editor()->document()) == articles::toRtfDocument(*edit->document()));
  // The alignment value can carry a vertical part as well, so just the centre bit is compared.
  QCOMPARE(other.Editor()->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

  // Not RTF, missing or unwritable: false, and the text stays.
  database::writeContentFile(folder / "not.rtf", "<html>not rtf</html>");
  // The content is checked before the document is replaced, so a refused file leaves the loaded
  // text in place.
  QVERIFY(!other.LoadRtf(folder / "not.rtf"));
  QVERIFY(!other.LoadRtf(folder / "missing.rtf"));
  QCOMPARE(other.Editor()->toPlainText(), edit->toPlainText());
  QVERIFY(!view.SaveRtf(folder / "no" / "such" / "a.rtf"));

  // The right button shows the Edit menu with the view as target, never the editor's own.
  framework::ScriptedPopups popups;
  popups.choose(res::ID_EDIT_SELECT_ALL);
  view.resize(300, 200);
  view.show();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit->viewport(), &event);
  QCOMPARE(popups.offered().size(), std::size_t(1));
  // The sizes are compared and not the texts, because selectedText() has a paragraph separator
  // where toPlainText() has a newline.
  QCOMPARE(edit->textCursor().selectedText().size(), edit->toPlainText().size());
}

// New Article Database closes the open windows after the file was chosen, and their boxes
// may keep the user a while. A file another program put at the chosen name meanwhile, about
// which the user was never asked, is replaced only when the user says so.
void ArticleWindowTest::aNewDatabaseReplacesOnlyTheFileTheUserChose() {
  // The two answers to the second box; the first box gets the same answer in both cases.
  const struct {
    QMessageBox::StandardButton answer;
    bool replaced;
  } cases[] = {{QMessageBox::No, false}, {QMessageBox::Yes, true}};
  for (const auto& c : cases) {
    ArticleWindowRig rig(qvtest::freshFolder("new over a file made meanwhile"));
    const int id = rig.addArticle("Open", {"<p>x</p>", "", "x", "C++"});
    CArticleDoc* doc = rig.open(id);
    QVERIFY(doc != nullptr);
    rig.html(doc)->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(rig.html(doc)->Editor(), QStringLiteral(" typed"));
    // The content row exists already, so the save on closing is an UPDATE and this trigger makes
    // it fail. That failure brings up the first box.
    rig.tool("CREATE TRIGGER refuse BEFORE UPDATE ON content_table BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const fs::path target = rig.folder / "new.adb";
    CArticleTreeView::Dialogs dialogs;
    dialogs.chooseNewDatabase = [&target](QWidget*) { return std::optional<std::string>(target.string()); };
    rig.pane->SetDialogs(dialogs);

    framework::ScriptedMessages messages;
    // The file appears while the first box is open, that is, after the user chose the name and
    // before the database is created.
    messages.whileNextBoxShows([&target] { std::ofstream(target, std::ios::binary) << "theirs"; });
    // Lets the window close without its text; otherwise the command would not get as far as the
    // second question.
    messages.answer(QMessageBox::Discard);
    messages.answer(c.answer);
    rig.pane->OnNewArticleDatabase();
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY2(messages.texts().back().contains(QString::fromStdString(target.string())),
             qPrintable(messages.texts().back()));
    // Enter alone must not destroy a file the user has not been asked about before.
    QCOMPARE(messages.shown().back().defaultButton, QMessageBox::No);
    // Equal content means the other program's file was left alone, which has to be the case
    // exactly when the answer was No.
    QCOMPARE(qvtest::readFile(target) == "theirs", !c.replaced);
    QVERIFY(rig.pane->IsDatabaseOpen());
    // Refusing must not leave the pane without a database: it goes on with the old one.
    QCOMPARE(fs::path(rig.database.path()), c.replaced ? target : rig.databasePath);
  }
}

// Supplies main() with a QApplication, which the widgets need to exist before any of them is
// created.
QTEST_MAIN(ArticleWindowTest)
#include "ArticleWindow_test.moc"

// The article document when another program deleted, changed or locked its article, or the
// database refused the save: what a chosen overwrite, closing the window and Save then
// store, and which boxes the user sees. Real windows on a real article database; the other
// program is the sqlite3 tool, or a second connection that holds the write lock.

#include "articles/editors/CArticleDoc.h"

#include "articles/editors/CCodeEditView.h"
#include "articles/editors/CHtmlTextView.h"
#include "articles/widgets/CArticleTreeView.h"
#include "database/CSqlite3Connect.h"
#include "framework/ChildFrame.h"
#include "framework/MessageService.h"
#include "platform/SqliteConnection.h"
#include "resources/ResourceIds.h"
#include "tests/articles/widgets/ArticleWindowRig.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

using namespace articlewindowtest;

namespace {

const StoredContent kSample{"<html><body><p>Minutes</p></body></html>", "", "int notes;\n", "C++"};

const QString kDeletedText = QStringLiteral(
    "The article \"Gone\" was deleted from the database by another program. Your changes to it were not saved.");

void typeInto(CHtmlTextView* view, const QString& text) {
  view->Editor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(view->Editor(), text);
}

// What another program does: the article and its content go.
void deleteElsewhere(const ArticleWindowRig& rig, int id) {
  const std::string node = std::to_string(id);
  rig.tool("DELETE FROM tree_table WHERE id = " + node + "; DELETE FROM content_table WHERE node_id = " + node + ";");
}

std::string contentRowsOf(const ArticleWindowRig& rig, int id) {
  return rig.tool("SELECT count(*) FROM content_table WHERE node_id = " + std::to_string(id) + ";");
}

bool isOpen(const ArticleWindowRig& rig, CArticleDoc* document) {
  for (framework::Document* open : rig.articleTemplate.documents())
    if (open == document && !open->isClosing()) return true;
  return false;
}

// Why a store fails: the database refuses it, or another program keeps the write lock.
struct FailureCause {
  const char* what;
  const char* reason;  // what the box says after its first line
  // Makes the store fail until the returned object goes.
  std::function<std::shared_ptr<void>(ArticleWindowRig&)> begin;
};

const FailureCause kCauses[] = {
    {"a trigger refuses", "The database refused the change",
     [](ArticleWindowRig& rig) -> std::shared_ptr<void> {
       rig.tool("CREATE TRIGGER refuse BEFORE UPDATE ON content_table BEGIN SELECT RAISE(ABORT, 'refused'); END;");
       return nullptr;
     }},
    {"another program holds the lock", "Another program kept the database locked",
     [](ArticleWindowRig& rig) -> std::shared_ptr<void> {
       if (auto* sqlite = dynamic_cast<CSqlite3Connect*>(rig.pane->GetDatabase()))
         sqlite->SetBusyTimeout(std::chrono::milliseconds(0));
       auto other = std::make_shared<platform::SqliteConnection>();
       other->open(rig.databasePath);
       if (other->execute("BEGIN EXCLUSIVE") != 0) qFatal("cannot lock the test database");
       return other;
     }},
};

// The ways a user ends a window, or stores every article, with their answer: whether the
// window closed. A way that only stores keeps its window.
struct WayOut {
  const char* what;
  bool closes;
  std::function<void(ArticleWindowRig&, CArticleDoc*)> take;
};

const WayOut kWaysOut[] = {
    {"the window's close", true, [](ArticleWindowRig& rig, CArticleDoc* doc) { rig.close(doc); }},
    {"File > Close", true,
     [](ArticleWindowRig& rig, CArticleDoc*) {
       rig.frame.routeCommand(res::ID_FILE_CLOSE);
       QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
     }},
    {"the database closing", true,
     [](ArticleWindowRig& rig, CArticleDoc*) {
       rig.pane->CloseArticleDocuments();
       QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
     }},
    {"Save Article Database", false, [](ArticleWindowRig& rig, CArticleDoc*) { rig.pane->OnSaveArticleDatabase(); }},
};

std::string storedHtmlOf(const ArticleWindowRig& rig, int id) { return rig.stored(id).html; }

}  // namespace

class CArticleDocTest : public QObject {
  Q_OBJECT

 private slots:
  void aChosenOverwriteNeverStoresIntoAnArticleDeletedMeanwhile();
  void closingTheWindowOfADeletedArticleAsksOnceAndCanKeepIt();
  void aStoreThatFailsAsksOnceOnEveryWayOutAndCanKeepTheText();
  void aFailedSaveSaysWhyAndThatTheTextStays();
  void changesDroppedInSaveArticleDatabaseLeaveTheWindowAndAreNeverStoredLater();
  void aWindowThatStaysOpenAfterItsChangesWereDroppedShowsTheStoredVersion();
  void aChosenOverwriteAsksAgainWhenAnotherProgramSavedMeanwhile();
  void aSaveThatFindsTheArticleDeletedReadsTheTreeAgain();
  void openingAnArticleAnotherProgramDeletedSaysSoAndOpensNoWindow();
  void aNewArticleIsNamedInEveryQuestionAndTitle();
};

// Another program saves the article, then deletes it while the user reads the "changed"
// question: the chosen "store mine over it" stores nothing and says the article is gone.
void CArticleDocTest::aChosenOverwriteNeverStoresIntoAnArticleDeletedMeanwhile() {
  ArticleWindowRig rig(qvtest::freshFolder("overwrite deleted"));
  const int id = rig.addArticle("Gone", kSample);
  CArticleDoc* doc = rig.open(id);
  QVERIFY(doc != nullptr);
  typeInto(rig.html(doc), QStringLiteral(" mine"));
  rig.store(id, {"<p>theirs</p>", "", "theirs", "Go"});

  framework::ScriptedMessages messages;
  messages.whileNextBoxShows([&rig, id] { deleteElsewhere(rig, id); });
  messages.answer(QMessageBox::Save);
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QCOMPARE(messages.texts().size(), 2);
  QVERIFY(messages.texts().front().contains(QStringLiteral("was changed in the database by another program")));
  QCOMPARE(messages.texts().back(), kDeletedText);
  QCOMPARE(contentRowsOf(rig, id), std::string("0\n"));
  QVERIFY2(rig.html(doc)->IsModified(), "the typed text stays, unsaved");
}

// Closing the window of an article another program deleted: one box, which keeps the
// window and its text (Cancel) or drops the changes and closes (Discard). Nothing is
// stored either way.
void CArticleDocTest::closingTheWindowOfADeletedArticleAsksOnceAndCanKeepIt() {
  const struct {
    QMessageBox::StandardButton answer;
    bool stillOpen;
  } cases[] = {{QMessageBox::Cancel, true}, {QMessageBox::Discard, false}};
  for (const auto& c : cases) {
    ArticleWindowRig rig(qvtest::freshFolder("close deleted"));
    const int id = rig.addArticle("Gone", kSample);
    CArticleDoc* doc = rig.open(id);
    QVERIFY(doc != nullptr);
    typeInto(rig.html(doc), QStringLiteral(" typed"));
    deleteElsewhere(rig, id);

    framework::ScriptedMessages messages;
    messages.answer(c.answer);
    rig.close(doc);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts().front().startsWith(kDeletedText), qPrintable(messages.texts().front()));
    QCOMPARE(messages.shown().front().defaultButton, QMessageBox::Cancel);
    QCOMPARE(isOpen(rig, doc), c.stillOpen);
    if (c.stillOpen) {
      QVERIFY(rig.html(doc)->Editor()->toPlainText().endsWith(QStringLiteral("Minutes typed")));
      QVERIFY(rig.html(doc)->IsModified());
    }
    QCOMPARE(contentRowsOf(rig, id), std::string("0\n"));
  }
}

// Whatever makes the store fail, every way out asks once (Discard or Cancel, Cancel the
// default) after saying why; Cancel keeps the window and its text, Discard lets them go.
// Nothing is stored either way.
void CArticleDocTest::aStoreThatFailsAsksOnceOnEveryWayOutAndCanKeepTheText() {
  for (const FailureCause& cause : kCauses) {
    for (const WayOut& way : kWaysOut) {
      const QString what = QStringLiteral("%1, %2").arg(QString::fromUtf8(cause.what), QString::fromUtf8(way.what));
      ArticleWindowRig rig(qvtest::freshFolder("failed store"));
      const int id = rig.addArticle("Kept", kSample);
      CArticleDoc* doc = rig.open(id);
      QVERIFY(doc != nullptr);
      typeInto(rig.html(doc), QStringLiteral(" typed"));
      std::shared_ptr<void> failing = cause.begin(rig);

      framework::ScriptedMessages messages;
      messages.answer(QMessageBox::Cancel);
      way.take(rig, doc);
      QVERIFY2(messages.texts().size() == 1, qPrintable(what + QStringLiteral(": ") + messages.texts().join('|')));
      const QString& text = messages.texts().front();
      QVERIFY2(text.startsWith(QStringLiteral("Saving to database failed!\n\n") + QString::fromUtf8(cause.reason)),
               qPrintable(what + QStringLiteral(": ") + text));
      QVERIFY2(text.contains(QStringLiteral("Discard: drop your changes.")), qPrintable(text));
      QVERIFY2(text.contains(QStringLiteral("\"Kept\"")), qPrintable(text));
      QCOMPARE(messages.shown().front().buttons, QMessageBox::Discard | QMessageBox::Cancel);
      QCOMPARE(messages.shown().front().defaultButton, QMessageBox::Cancel);
      QVERIFY2(isOpen(rig, doc), qPrintable(what));
      QVERIFY(rig.html(doc)->Editor()->toPlainText().endsWith(QStringLiteral("Minutes typed")));
      QVERIFY(rig.html(doc)->IsModified());

      messages.answer(QMessageBox::Discard);
      way.take(rig, doc);
      QVERIFY2(messages.texts().size() == 2, qPrintable(what + QStringLiteral(": ") + messages.texts().join('|')));
      if (way.closes) QVERIFY2(!isOpen(rig, doc), qPrintable(what));
      // A window that stays no longer holds the dropped text (it shows the stored version,
      // or closes when that cannot be read, as under the other program's exclusive lock).
      if (!way.closes && isOpen(rig, doc)) {
        QVERIFY2(!rig.html(doc)->Editor()->toPlainText().contains(QStringLiteral("typed")), qPrintable(what));
        QVERIFY(!rig.html(doc)->IsModified());
      }
      failing.reset();
      QVERIFY(storedHtmlOf(rig, id).find("Minutes") != std::string::npos);
      QCOMPARE(storedHtmlOf(rig, id).find("typed"), std::string::npos);
    }
  }
}

// Ctrl+S that stores nothing says so, then why, then that the text is still in the window.
void CArticleDocTest::aFailedSaveSaysWhyAndThatTheTextStays() {
  for (const FailureCause& cause : kCauses) {
    ArticleWindowRig rig(qvtest::freshFolder("failed save"));
    const int id = rig.addArticle("Kept", kSample);
    CArticleDoc* doc = rig.open(id);
    typeInto(rig.html(doc), QStringLiteral(" typed"));
    const std::shared_ptr<void> failing = cause.begin(rig);
    framework::ScriptedMessages messages;
    QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
    QCOMPARE(messages.texts().size(), 1);
    const QString& text = messages.texts().front();
    QVERIFY2(text.startsWith(QStringLiteral("Saving to database failed!\n\n") + QString::fromUtf8(cause.reason)),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("it is still in the window.")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\"Kept\"")), qPrintable(text));
    QVERIFY(isOpen(rig, doc) && rig.html(doc)->IsModified());
  }
}

// Save Article Database stores nothing and the user drops the changes: the window, which
// stays open, shows the stored version, so a later save stores none of the dropped text.
// With the article deleted there is nothing to show, and the window closes.
void CArticleDocTest::changesDroppedInSaveArticleDatabaseLeaveTheWindowAndAreNeverStoredLater() {
  const struct {
    const char* what;
    bool deleted;
  } cases[] = {{"a trigger refuses", false}, {"the article was deleted", true}};
  for (const auto& c : cases) {
    ArticleWindowRig rig(qvtest::freshFolder("dropped on save all"));
    const int id = rig.addArticle("Gone", kSample);
    CArticleDoc* doc = rig.open(id);
    QVERIFY(doc != nullptr);
    typeInto(rig.html(doc), QStringLiteral(" dropped"));
    if (c.deleted)
      deleteElsewhere(rig, id);
    else
      kCauses[0].begin(rig);

    framework::ScriptedMessages messages;
    messages.answer(QMessageBox::Discard);
    rig.pane->OnSaveArticleDatabase();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(isOpen(rig, doc) == !c.deleted, c.what);
    if (c.deleted) continue;
    QCOMPARE(rig.html(doc)->Editor()->toPlainText(), QStringLiteral("Minutes"));
    QVERIFY(!rig.html(doc)->IsModified());

    rig.tool("DROP TRIGGER refuse;");
    typeInto(rig.html(doc), QStringLiteral(" later"));
    QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(storedHtmlOf(rig, id).find("later") != std::string::npos);
    QCOMPARE(storedHtmlOf(rig, id).find("dropped"), std::string::npos);
  }
}

// The program's exit asks every window before it closes any: when a later window's Cancel
// stops the exit, a window whose changes were discarded stays open, and it then shows the
// stored version, not the dropped text counted as stored.
void CArticleDocTest::aWindowThatStaysOpenAfterItsChangesWereDroppedShowsTheStoredVersion() {
  ArticleWindowRig rig(qvtest::freshFolder("exit stopped"));
  const int id = rig.addArticle("Kept", kSample);
  CArticleDoc* doc = rig.open(id);
  QVERIFY(doc != nullptr);
  typeInto(rig.html(doc), QStringLiteral(" dropped"));
  kCauses[0].begin(rig);

  framework::ScriptedMessages messages;
  messages.answer(QMessageBox::Discard);
  QVERIFY(doc->saveModified());
  QCoreApplication::processEvents();
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY(isOpen(rig, doc));
  QCOMPARE(rig.html(doc)->Editor()->toPlainText(), QStringLiteral("Minutes"));
  QVERIFY(!rig.html(doc)->IsModified());
}

// While the "changed by another program" question is open, the other program saves again:
// the chosen overwrite stores nothing and the question comes again, about the newer text.
void CArticleDocTest::aChosenOverwriteAsksAgainWhenAnotherProgramSavedMeanwhile() {
  const struct {
    QMessageBox::StandardButton secondAnswer;
    const char* stored;  // what the article then holds
  } cases[] = {{QMessageBox::Save, "mine"}, {QMessageBox::Cancel, "theirs, later"}};
  for (const auto& c : cases) {
    ArticleWindowRig rig(qvtest::freshFolder("overwrite changed"));
    const int id = rig.addArticle("Shared", kSample);
    CArticleDoc* doc = rig.open(id);
    typeInto(rig.html(doc), QStringLiteral(" mine"));
    rig.store(id, {"<p>theirs</p>", "", "theirs", "Go"});

    framework::ScriptedMessages messages;
    messages.whileNextBoxShows([&rig, id] { rig.store(id, {"<p>theirs, later</p>", "", "later", "Go"}); });
    messages.answer(QMessageBox::Save);
    messages.answer(c.secondAnswer);
    QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
    QCOMPARE(messages.texts().size(), 2);
    for (const QString& text : messages.texts())
      QVERIFY(text.contains(QStringLiteral("\"Shared\" was changed in the database by another program")));
    QVERIFY2(storedHtmlOf(rig, id).find(c.stored) != std::string::npos, c.stored);
    QCOMPARE(rig.html(doc)->IsModified(), c.secondAnswer == QMessageBox::Cancel);
  }
}

// Save finds the article deleted: once the command has ended, the tree shows what the
// database holds.
void CArticleDocTest::aSaveThatFindsTheArticleDeletedReadsTheTreeAgain() {
  ArticleWindowRig rig(qvtest::freshFolder("save deleted"));
  const int id = rig.addArticle("Gone", kSample);
  rig.addArticle("Stays", kSample);
  CArticleDoc* doc = rig.open(id);
  typeInto(rig.html(doc), QStringLiteral(" typed"));
  deleteElsewhere(rig, id);
  framework::ScriptedMessages messages;
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QCOMPARE(messages.texts(), QStringList{kDeletedText});
  QCoreApplication::processEvents();
  QVERIFY2(rig.item(QStringLiteral("Gone")) == nullptr, "the deleted article leaves the tree");
  QVERIFY(rig.item(QStringLiteral("Stays")) != nullptr);
  QVERIFY2(isOpen(rig, doc) && rig.html(doc)->IsModified(), "the window keeps the typed text");
}

// An article deleted since the tree was read opens no empty window: a box says it is gone
// and the tree is read again.
void CArticleDocTest::openingAnArticleAnotherProgramDeletedSaysSoAndOpensNoWindow() {
  ArticleWindowRig rig(qvtest::freshFolder("open deleted"));
  const int id = rig.addArticle("Gone", kSample);
  deleteElsewhere(rig, id);
  framework::ScriptedMessages messages;
  QCOMPARE(rig.open(id), nullptr);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY2(messages.texts().front().startsWith(QStringLiteral("The article \"Gone\" is no longer in the database")),
           qPrintable(messages.texts().front()));
  QVERIFY(rig.articleTemplate.documents().empty());
  QVERIFY(rig.item(QStringLiteral("Gone")) == nullptr);
}

// An article made and named in the tree since the program started: every question and the
// window's title give the name typed.
void CArticleDocTest::aNewArticleIsNamedInEveryQuestionAndTitle() {
  ArticleWindowRig rig(qvtest::freshFolder("new article"));
  rig.frame.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&rig.frame));
  rig.pane->OnNewArticle();
  QCoreApplication::processEvents();
  QWidget* labelEditor = QApplication::focusWidget();
  QVERIFY(labelEditor != nullptr);
  QTest::keyClick(labelEditor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(labelEditor, QStringLiteral("Minutes"));
  QTest::keyClick(labelEditor, Qt::Key_Return);
  QCoreApplication::sendPostedEvents();
  const int id = rig.item(QStringLiteral("Minutes"))->data(0, CArticleTreeView::kNodeIdRole).toInt();
  CArticleDoc* doc = rig.open(id);
  QVERIFY(doc != nullptr);
  typeInto(rig.html(doc), QStringLiteral("first"));
  framework::ScriptedMessages messages;
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QVERIFY(messages.shown().empty());
  rig.store(id, {"<p>theirs</p>", "", "theirs", "Go"});
  typeInto(rig.html(doc), QStringLiteral(" second"));

  messages.answer(QMessageBox::Discard);
  QVERIFY(rig.frame.routeCommand(res::ID_FILE_SAVE));
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY2(messages.texts().front().contains(QStringLiteral("The article \"Minutes\" was changed")),
           qPrintable(messages.texts().front()));
  QCOMPARE(doc->title(), QStringLiteral("Minutes"));
  QCOMPARE(doc->views().front()->frame()->windowTitle(), QStringLiteral("Minutes"));
}

QTEST_MAIN(CArticleDocTest)
#include "CArticleDoc_test.moc"

// The article document when another program deleted its article: what a chosen overwrite,
// closing the window and Save then store, and which boxes the user sees. Real windows on a
// real article database; the other program is the sqlite3 tool.

#include "articles/editors/CArticleDoc.h"

#include "articles/editors/CCodeEditView.h"
#include "articles/editors/CHtmlTextView.h"
#include "framework/MessageService.h"
#include "resources/ResourceIds.h"
#include "tests/articles/widgets/ArticleWindowRig.h"
#include "tests/support/TestEnvironment.h"

#include <QTest>
#include <QTextEdit>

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

}  // namespace

class CArticleDocTest : public QObject {
  Q_OBJECT

 private slots:
  void aChosenOverwriteNeverStoresIntoAnArticleDeletedMeanwhile();
  void closingTheWindowOfADeletedArticleAsksOnceAndCanKeepIt();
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

QTEST_MAIN(CArticleDocTest)
#include "CArticleDoc_test.moc"

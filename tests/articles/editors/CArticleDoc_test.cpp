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

}  // namespace

class CArticleDocTest : public QObject {
  Q_OBJECT

 private slots:
  void aChosenOverwriteNeverStoresIntoAnArticleDeletedMeanwhile();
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

QTEST_MAIN(CArticleDocTest)
#include "CArticleDoc_test.moc"

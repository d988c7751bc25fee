// The "Articles" pane on real widgets and real database files: its database commands, its
// editing commands with their confirmations, opening articles, Find, the context menu and
// the keys, and the faults of bad databases.

#include "articles/widgets/CArticleTreeView.h"

#include "database/CSqlite3Connect.h"
#include "database/DatabaseFactory.h"
#include "framework/MessageService.h"
#include "framework/PopupMenus.h"
#include "panes/COfficeTreeCtrl.h"
#include "panes/DatabaseWaitSign.h"
#include "platform/SqliteConnection.h"
#include "resources/ResourceIds.h"
#include "tests/articles/widgets/ArticlePaneRig.h"
#include "tests/articles/widgets/ArticleTests.h"
#include "tests/panes/DeletionRefusals.h"
#include "tests/panes/LabelEditLeftOpen.h"
#include "tests/panes/RealMessageBox.h"
#include "tests/panes/ResultListAccess.h"
#include "tests/support/TestEnvironment.h"
#include "xmlstore/CConfigWriter.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <thread>

using articletest::NodeSpec;
using articletest::PaneRig;
using framework::ScriptedMessages;
namespace fs = std::filesystem;

namespace {

// These two constants name the node kinds wherever a test builds rows or reads them back, as the
// type column of tree_table and the type field of a record hold these same values.
constexpr int kStage = NODE_STAGE;
constexpr int kArticle = NODE_LEAF;

// Stage "Cpp" (1) holding articles "Templates" (2) and "Lambdas" (3) and stage "Old" (4)
// with article "Macros" (5); stage "Net" (6) with article "Sockets" (7); top-level article
// "Readme" (8).
const std::vector<NodeSpec> kLibrary = {{0, kStage, "Cpp"},       {1, kArticle, "Templates"}, {1, kArticle, "Lambdas"},
                                        {1, kStage, "Old"},       {4, kArticle, "Macros"},    {0, kStage, "Net"},
                                        {6, kArticle, "Sockets"}, {0, kArticle, "Readme"}};
// The outline writes a node's children in square brackets after its name and separates siblings
// with spaces. In kLibrary the first field is the parent's id, 0 for the top level, and a node's
// own id is its position counted from 1. The fifth entry {4, kArticle, "Macros"} is thus node 5
// inside node 4, "Old". Tests use these ids as plain numbers, so a new entry belongs at the end.
const QString kLibraryOutline = QStringLiteral("Cpp[Templates Lambdas Old[Macros]] Net[Sockets] Readme");

// Paths and stored names are std::string while labels and messages are QString. The conversion
// reads the bytes as UTF-8, so names outside ASCII survive it.
QString text(const std::string& s) { return QString::fromStdString(s); }

// Calls `seen` for each event of one type that reaches the object.
class EventSpy : public QObject {
 public:
  // The spy becomes an event filter of the watched object. Qt drops a filter when the filter
  // object is destroyed, so a spy may be a local variable, but it must live as long as the events
  // it has to count.
  EventSpy(QObject* watched, QEvent::Type type, std::function<void()> seen) : m_type(type), m_seen(std::move(seen)) {
    watched->installEventFilter(this);
  }
  // Returning false passes the event on to the watched object. With true the filter would swallow
  // it, and a watched status bar would no longer paint.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == m_type) m_seen();
    return false;
  }

 private:
  QEvent::Type m_type;
  std::function<void()> m_seen;
};

// A rig with the library database open in the pane.
struct OpenLibrary {
  // The path is declared before the rig because members are initialised in this order and
  // destroyed in reverse: the constructor body needs the path, and the rig with its open database
  // goes first at the end.
  fs::path path;
  PaneRig rig;
  // Each instance gets a folder from freshFolder and a file of its own, so a test may change, lock
  // or damage its database without touching another's. The nodes must be listed so that their
  // positions give the ids the test expects.
  explicit OpenLibrary(const std::vector<NodeSpec>& nodes = kLibrary) : path(qvtest::freshFolder() / "library.adb") {
    articletest::makeDatabase(path, nodes);
    // openPath is the answer the rig gives when the Open command asks for a file. It stays set
    // afterwards, so running the command again without changing it asks for the same file.
    rig.openPath = path.string();
    rig.run(res::ID_OPEN_ARTICLE_DATABASE);
  }
  // The item is found by its label, so the name must be the one shown at that moment, after a
  // rename the new one. An unknown name gives a null item, and setting that as current clears the
  // selection instead of failing the test here.
  void select(const QString& name) { rig.tree()->setCurrentItem(rig.item(name)); }
};

}  // namespace

// Qt Test runs the private slots one after another, so a new test has to be declared among them to
// run at all. Every test builds its own rig, and many count the open article documents from zero,
// which relies on the rig before it having left none behind.
class ArticleTreeViewTest : public QObject {
  Q_OBJECT
 private slots:
  void startsWithNoDatabaseAndOnlyNewAndOpenEnabled();
  void newDatabaseCreatesAnEmptyArticleDatabase();
  void newDatabaseCancelledOrFailed();
  void openBuildsTheTreeInRecordOrder();
  void openTheSameDatabaseAgainOnlySaysSo();
  void openAnotherDatabaseAsksFirst();
  void failedOpenLeavesNothingStale();
  void databasePropertyShowsTheOpenPath();
  void badRecordsBuildATreeThatEnds();
  void newStageAtTheTopLevelKeepsItsNameOnAnEmptyEdit();
  void newArticleBesideTheSelectedArticleOpensItsDocument();
  void failedAddAddsNothing();
  void noNodeIsAddedUnderAStageAnotherProgramDeleted();
  void renameStoresTheNameAndRetitlesTheDocument();
  void renameTheDatabaseRefusesKeepsTheOldLabel();
  void renameOfANodeAnotherProgramDeletedSaysSoAndShowsTheFile();
  void newNodeWhileRenamingCommitsTheRenameFirst();
  void deleteArticleAsksAndClosesItsDocument();
  void deleteStageMovesItsChildrenUp();
  void deleteStageOfAStageAnotherProgramDeletedSaysSoAndShowsTheFile();
  void aRenameLeftOpenOnAStageAnotherProgramDeletedThenADeletionKeepsTheOtherStage();
  void deletionsOfAStageAnotherProgramAddedToShowWhereTheAddedNodesWent();
  void deleteSelectedRemovesTheWholeSubtree();
  void refusedSingleDeletionKeepsTheTreeAndSaysSo();
  void refusedDeleteSelectedTakesItsProgressDownBeforeSayingSo();
  void aWaitForAnotherProgramsLockIsShownWhileItLasts();
  void findListsMatchingArticlesIgnoringCase();
  void recordsFollowEveryChangeThePaneMakes();
  void focusAloneSelectsNothing();
  void newArticleTakesItsNameFromTheKeyboard();
  void unreadableDatabaseSaysSoAndShowsNothing();
  void treeUnreadableAfterAChangeClosesTheDatabase();
  void doubleClickOpensAnArticleOnce();
  void openArticleFromTheResultPane();
  void contextMenuOffersTheArticleCommands();
  void paneKeysWinOverTheMainWindow();
  void screenshot();
};

void ArticleTreeViewTest::startsWithNoDatabaseAndOnlyNewAndOpenEnabled() {
  // A remembered database is not reopened at start.
  GetConfigWriter().SetString("lastopend/articledatabase", (qvtest::freshFolder() / "x.adb").string());
  PaneRig rig;
  QCOMPARE(rig.tree()->topLevelItemCount(), 0);
  QVERIFY(!rig.pane->IsDatabaseOpen());
  // Before the first open there is no database object at all. After a failed open the object may
  // still exist, which is why unreadableDatabaseSaysSoAndShowsNothing accepts either a null
  // database or an empty path.
  QVERIFY(rig.pane->GetDatabase() == nullptr);
  QVERIFY(rig.enabled(res::ID_NEW_ARTICLE_DATABASE));
  QVERIFY(rig.enabled(res::ID_OPEN_ARTICLE_DATABASE));
  // All the commands that act on a database or on a node in it must be off here. The id is printed
  // on failure, since the loop would otherwise not tell which command was enabled.
  for (int id : {res::ID_SAVE_ARTICLE_DATABASE, res::ID_ARTICLE_NEW_STAGE, res::ID_ARTICLE_NEW_ARTICLE,
                 res::ID_ARTICLE_DELETE_STAGE, res::ID_ARTICLE_DELETE_ARTICLE, res::ID_ARTICLE_RENAME,
                 res::ID_ARTICLE_DATABASE_PROPERTY, res::ID_ARTICLE_DELETE_SELECTED, res::ID_ARTICLE_FIND})
    QVERIFY2(!rig.enabled(id), qPrintable(QString::number(id)));
}

void ArticleTreeViewTest::newDatabaseCreatesAnEmptyArticleDatabase() {
  const fs::path path = qvtest::freshFolder() / "new.adb";
  { std::ofstream(path) << "an old file in the way"; }
  PaneRig rig;
  // newPath plays the same part for the New command as openPath does for Open. The path names a
  // file that already holds text, so the command has to replace it and not just create one.
  rig.newPath = path.string();
  rig.run(res::ID_NEW_ARTICLE_DATABASE);

  QVERIFY(rig.pane->IsDatabaseOpen());
  QCOMPARE(rig.tree()->topLevelItemCount(), 0);
  QVERIFY(rig.enabled(res::ID_ARTICLE_NEW_STAGE));
  QCOMPARE(rig.pane->OpenDatabasePath(), path.string());
  // The sqlite3 tool sees the article schema in a UTF-16 file.
  QProcess tool;
  // A separate process sees just what has reached the file, not what the pane's own connection
  // holds in memory. The test needs the sqlite3 program on the search path; without it the wait
  // below returns false.
  tool.start(QStringLiteral("sqlite3"), {text(path.string()), QStringLiteral("PRAGMA encoding; SELECT name FROM "
                                                                             "sqlite_master WHERE type='table' ORDER "
                                                                             "BY name;")});
  QVERIFY(tool.waitForFinished());
  const QString listing = QString::fromUtf8(tool.readAllStandardOutput());
  // The listing is searched for the three words and not compared as a whole, so other tables that
  // the file may hold do not matter.
  QVERIFY2(listing.contains(QStringLiteral("UTF-16le")) && listing.contains(QStringLiteral("content_table")) &&
               listing.contains(QStringLiteral("tree_table")),
           qPrintable(listing));
  // The path is remembered for the configuration file.
  QVERIFY(GetConfigWriter().Save());
  // The file is read after Save, because setting a value in the writer does not by itself show
  // that it was written to disk.
  std::ifstream config(qvtest::scratchFolder() / "config" / "Brenwick Quirevault" / "config.xml");
  // The extra parentheses around the first iterator are needed. Without them C++ reads the line as
  // the declaration of a function named saved.
  const std::string saved((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
  QVERIFY2(saved.find("<articledatabase>" + path.string() + "</articledatabase>") != std::string::npos, saved.c_str());
}

void ArticleTreeViewTest::newDatabaseCancelledOrFailed() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  // An empty optional stands for a cancelled file dialog. The library that was open must then stay
  // open with its tree unchanged.
  rig.newPath.reset();
  rig.run(res::ID_NEW_ARTICLE_DATABASE);
  QCOMPARE(rig.outline(), kLibraryOutline);
  QCOMPARE(rig.pane->OpenDatabasePath(), library.path.string());

  // A database that cannot be made: a message says why, naming the file, and nothing stays open.
  struct Case {
    const char* what;
    fs::path path;
    const char* reason;
  };
  const fs::path folder = qvtest::freshFolder("notcreated");
  // The temporary stream closes at the end of its statement, so the file is complete on disk
  // before any case uses it.
  std::ofstream(folder / "plain") << "a file, not a folder";
  fs::create_directories(folder / "taken.adb");
  // The folder in the way is not empty, so a New that removed it to make room would destroy this
  // file. The check after the loop reads it again to show that it survived.
  std::ofstream(folder / "taken.adb" / "kept") << "kept";
  // Both of the first two paths have a parent that is not a folder, once because it does not exist
  // and once because it is a plain file, and both give the same reason. In the third the parent is
  // fine and the target itself cannot be replaced.
  const std::vector<Case> cases = {
      {"no folder", folder / "no-such-folder" / "new.adb", "Its folder does not exist."},
      {"a file where the folder should be", folder / "plain" / "new.adb", "Its folder does not exist."},
      {"a folder in the way", folder / "taken.adb",
       "The file could not be written, or the file there could not be replaced."},
  };
  for (const Case& c : cases) {
    // Every case starts with a library open. The checks below therefore show that a failed New
    // also ends the database that was open before, instead of leaving its tree on screen.
    OpenLibrary opened;
    ScriptedMessages messages;
    opened.rig.newPath = c.path.string();
    opened.rig.run(res::ID_NEW_ARTICLE_DATABASE);
    // The list is compared as a whole, so the error is the one message shown. New does not first
    // ask whether to close the open database, as Open does.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The database \"%1\" could not be created. %2")
                                               .arg(text(c.path.string()), QString::fromUtf8(c.reason))});
    QCOMPARE(messages.shown().front().icon, framework::MessageIcon::Error);
    QVERIFY2(opened.rig.outline().isEmpty(), c.what);
    QVERIFY2(!opened.rig.pane->IsDatabaseOpen(), c.what);
    QVERIFY2(opened.rig.pane->OpenDatabasePath().empty(), c.what);
    QVERIFY2(!opened.rig.enabled(res::ID_ARTICLE_NEW_STAGE), c.what);
  }
  QCOMPARE(qvtest::readFile(folder / "taken.adb" / "kept"), std::string("kept"));
}

void ArticleTreeViewTest::openBuildsTheTreeInRecordOrder() {
  // "Child" (1) is stored before its stage "Parent" (2).
  OpenLibrary library({{2, kArticle, "Child"}, {0, kStage, "Parent"}, {0, kStage, "Second"}, {3, kStage, "Inner"}});
  PaneRig& rig = library.rig;
  // The builder cannot count on a parent being read before its child: node 1 names node 2 as its
  // parent. Siblings keep the order of their records, so "Parent" comes before "Second".
  QCOMPARE(rig.outline(), QStringLiteral("Parent[Child] Second[Inner]"));
  // Opening expands the first top-level node and leaves the second collapsed. Tests on kLibrary
  // rely on this: "Cpp" starts open and "Net" closed.
  QVERIFY(rig.tree()->topLevelItem(0)->isExpanded());
  QVERIFY(!rig.tree()->topLevelItem(1)->isExpanded());
  QCOMPARE(rig.item("Child")->data(0, CArticleTreeView::kNodeIdRole).toInt(), 1);
  // The image role holds 2 for an article and 0 for a stage. Both item roles can be read without
  // comparing pictures, while the lambda below checks the pictures themselves.
  QCOMPARE(rig.item("Child")->data(0, CArticleTreeView::kImageRole).toInt(), 2);
  QCOMPARE(rig.item("Parent")->data(0, CArticleTreeView::kImageRole).toInt(), 0);
  // A stage shows its selected image when selected; an article the same image both ways.
  const auto image = [&rig](const char* name, QIcon::Mode mode) {
    // The icon is rendered at 16 pixels for the given mode and turned into a QImage, because
    // images can be compared by their pixels and pixmaps or icons cannot.
    return rig.item(name)->icon(0).pixmap(16, mode).toImage();
  };
  QVERIFY(!image("Parent", QIcon::Normal).isNull());
  QVERIFY(image("Parent", QIcon::Normal) != image("Parent", QIcon::Selected));
  QCOMPARE(image("Child", QIcon::Normal), image("Child", QIcon::Selected));
  QVERIFY(image("Parent", QIcon::Normal) != image("Child", QIcon::Normal));
  QCOMPARE(rig.pane->Records().size(), std::size_t(4));
  QVERIFY(rig.enabled(res::ID_ARTICLE_FIND));
}

void ArticleTreeViewTest::openTheSameDatabaseAgainOnlySaysSo() {
  OpenLibrary library;
  library.select("Templates");
  library.rig.run(res::ID_ARTICLE_NEW_ARTICLE);  // opens a document
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));
  ScriptedMessages messages;
  // openPath still holds the path from the OpenLibrary constructor, so this asks for the very file
  // that is open.
  library.rig.run(res::ID_OPEN_ARTICLE_DATABASE);
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("This database is opened already!")});
  // The document and the item added since the open are both still there, which shows that the
  // command neither closed the database nor read the tree again.
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));
  QVERIFY(library.rig.item("NewArticle") != nullptr);
}

void ArticleTreeViewTest::openAnotherDatabaseAsksFirst() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  library.select("Templates");
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  // The second database sits in the same folder and has other names, so the outline alone tells
  // which of the two is shown.
  const fs::path other = library.path.parent_path() / "other.adb";
  articletest::makeDatabase(other, {{0, kStage, "Elsewhere"}, {1, kArticle, "Far"}});
  // The same file in other letters counts as another database.
  const fs::path upper = library.path.parent_path() / "LIBRARY.adb";
  // The copy needs a file system that tells upper case from lower case. On one that does not, the
  // target would already exist and copy_file would throw.
  fs::copy_file(library.path, upper);

  ScriptedMessages messages;
  messages.answer(QMessageBox::No);
  rig.openPath = upper.string();
  rig.run(res::ID_OPEN_ARTICLE_DATABASE);
  // With a different path the question comes before anything is closed. After No the path and the
  // open document are as they were.
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Close currently opened database now?")});
  QCOMPARE(messages.shown().back().buttons, QMessageBox::Yes | QMessageBox::No);
  QCOMPARE(rig.pane->OpenDatabasePath(), library.path.string());
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));

  messages.answer(QMessageBox::Yes);
  rig.openPath = other.string();
  rig.run(res::ID_OPEN_ARTICLE_DATABASE);
  // After Yes the whole state changes together: the tree, the path and the documents. The article
  // opened from the first library has no place in the second, so its window must be gone.
  QCOMPARE(rig.outline(), QStringLiteral("Elsewhere[Far]"));
  QVERIFY(rig.tree()->topLevelItem(0)->isExpanded());
  QCOMPARE(rig.pane->OpenDatabasePath(), other.string());
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(0));
}

void ArticleTreeViewTest::failedOpenLeavesNothingStale() {
  struct Case {
    const char* what;
    std::string path;
  };
  const fs::path folder = qvtest::freshFolder();
  fs::create_directories(folder / "a-folder.adb");
  // One path names nothing and the other names a folder, so neither can be opened as a database
  // file.
  const std::vector<Case> cases = {{"a file that has vanished", (folder / "gone.adb").string()},
                                   {"a folder", (folder / "a-folder.adb").string()}};
  for (const Case& c : cases) {
    OpenLibrary library;
    ScriptedMessages messages;
    // Yes allows the open library to be closed. The checks below show that there is no way back to
    // it by itself: once the new file fails, the pane holds no database.
    messages.answer(QMessageBox::Yes);
    library.rig.openPath = c.path;
    library.rig.run(res::ID_OPEN_ARTICLE_DATABASE);
    QVERIFY2(library.rig.tree()->topLevelItemCount() == 0, c.what);
    QVERIFY2(library.rig.pane->Records().empty(), c.what);
    QVERIFY2(!library.rig.pane->IsDatabaseOpen(), c.what);
    QVERIFY2(library.rig.pane->OpenDatabasePath().empty(), c.what);
    // Each of these commands would act on a tree or a path that no longer exists, so a failed open
    // has to turn them off again. They were on while the library was open.
    for (int id : {res::ID_ARTICLE_NEW_STAGE, res::ID_ARTICLE_NEW_ARTICLE, res::ID_ARTICLE_FIND,
                   res::ID_ARTICLE_DATABASE_PROPERTY, res::ID_ARTICLE_DELETE_SELECTED})
      QVERIFY2(!library.rig.enabled(id), c.what);
    // A later successful open works as usual.
    library.rig.openPath = library.path.string();
    library.rig.run(res::ID_OPEN_ARTICLE_DATABASE);
    QCOMPARE(library.rig.outline(), kLibraryOutline);
  }
}

void ArticleTreeViewTest::databasePropertyShowsTheOpenPath() {
  OpenLibrary library;
  ScriptedMessages messages;
  library.rig.run(res::ID_ARTICLE_DATABASE_PROPERTY);
  // The message is the bare path with no words around it. paneKeysWinOverTheMainWindow relies on
  // that when it compares the messages of Alt+Enter.
  QCOMPARE(messages.texts(), QStringList{text(library.path.string())});
  QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Information);
}

void ArticleTreeViewTest::badRecordsBuildATreeThatEnds() {
  // Rows written by another program: one with id 0 and a pair pointing at each other.
  OpenLibrary library({{0, kStage, "Good"}, {1, kArticle, "Leaf"}});
  // The rows go in through a second connection while the pane has the file open, so the pane knows
  // nothing of them until it reads the tree again.
  platform::SqliteConnection writer;
  writer.open(library.path);
  // Id 0 is also the value that means "no parent". This row has parent 0 and id 0, so a builder
  // that looked up children by id would find the row among its own children and never come to an
  // end.
  QCOMPARE(writer.execute("INSERT INTO tree_table (id, parent_id, type, name) VALUES (0, 0, 0, 'Zero');"), 0);
  // The pair form a ring: 10 lies under 11 and 11 under 10. Neither can be reached from the top
  // level, so following parents or children from one of them would go round for ever.
  QCOMPARE(writer.execute("INSERT INTO tree_table (id, parent_id, type, name) VALUES (10, 11, 0, 'Ring A');"), 0);
  QCOMPARE(writer.execute("INSERT INTO tree_table (id, parent_id, type, name) VALUES (11, 10, 0, 'Ring B');"), 0);
  writer.close();
  library.rig.pane->ReloadTree();
  // The outline shows just the two good nodes, yet the records count five: 2 stored at first plus
  // the 3 inserted here. The bad rows are kept as records and left out of the tree.
  QCOMPARE(library.rig.outline(), QStringLiteral("Good[Leaf]"));
  QCOMPARE(library.rig.pane->Records().size(), std::size_t(5));
}

void ArticleTreeViewTest::newStageAtTheTopLevelKeepsItsNameOnAnEmptyEdit() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  // With no current item a new stage goes to the top level. Whatever the open made current would
  // otherwise decide the place.
  rig.tree()->setCurrentItem(nullptr);
  rig.run(res::ID_ARTICLE_NEW_STAGE);
  // "Cpp", "Net" and "Readme" take the places 0 to 2, so the new stage is the top-level item 3.
  articletest::Node stage = rig.tree()->topLevelItem(3);
  QVERIFY(stage != nullptr);
  QCOMPARE(stage->text(0), QStringLiteral("NewStage"));
  QCOMPARE(stage->data(0, CArticleTreeView::kImageRole).toInt(), 0);
  // A new stage does not become the current item although its label is being edited. A new article
  // does, as the next test checks.
  QVERIFY(rig.tree()->currentItem() != stage);
  QVERIFY(rig.labelEditor() != nullptr);
  // The empty text with Return must not be taken as a name. The node already has its default name
  // in the database from the moment it was added, and that name stays.
  rig.finishEdit(QString(), Qt::Key_Return);
  QCOMPARE(stage->text(0), QStringLiteral("NewStage"));
  const int id = stage->data(0, CArticleTreeView::kNodeIdRole).toInt();
  QCOMPARE(articletest::storedName(library.path, id), std::optional<std::string>("NewStage"));
  // The records learn of it at once.
  QCOMPARE(rig.pane->Records().size(), kLibrary.size() + 1);
  // New records go to the end of the list, so back() is the stage just added. Its id has to be the
  // one stored in the item, as the pane finds nodes by it.
  QCOMPARE(rig.pane->Records().back().id, id);
  QCOMPARE(rig.pane->Records().back().parent_id, 0);
  QCOMPARE(rig.pane->Records().back().type, kStage);

  // A stage selected: the new stage goes inside it.
  library.select("Net");
  rig.run(res::ID_ARTICLE_NEW_STAGE);
  rig.finishEdit(QStringLiteral("Protocols"), Qt::Key_Return);
  QCOMPARE(rig.outline(), QStringLiteral("Cpp[Templates Lambdas Old[Macros]] Net[Sockets Protocols] Readme NewStage"));
  // "Net" was collapsed after the open. Adding a child expands it, since the label editor of the
  // new node could not be seen otherwise.
  QVERIFY(rig.item("Net")->isExpanded());
  QVERIFY(articletest::openArticleDocuments().empty());
}

void ArticleTreeViewTest::newArticleBesideTheSelectedArticleOpensItsDocument() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  library.select("Macros");
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  // The new article becomes the current item, and the item pointer is kept to look up its document
  // below.
  articletest::Node article = rig.tree()->currentItem();
  QCOMPARE(article->text(0), QStringLiteral("NewArticle"));
  // An article cannot hold children, so the new one goes beside the selected "Macros", under that
  // article's stage "Old". In the file this is parent_id 4.
  QCOMPARE(article->parent(), rig.item("Old"));
  QCOMPARE(article->data(0, CArticleTreeView::kImageRole).toInt(), 2);
  const int id = article->data(0, CArticleTreeView::kNodeIdRole).toInt();
  const auto stored = articletest::storedNodes(library.path);
  QCOMPARE(stored.back().id, id);
  QCOMPARE(stored.back().parent_id, 4);
  QCOMPARE(stored.back().type, kArticle);

  const auto documents = articletest::openArticleDocuments();
  QCOMPARE(documents.size(), std::size_t(1));
  QCOMPARE(documents[0]->title(), QStringLiteral("NewArticle"));
  QCOMPARE(documents[0]->GetArticleId(), id);
  // The document of a new article records no load, because there is no stored text to read yet. A
  // document opened by double-click records one load with name and id.
  QVERIFY(documents[0]->loads.empty());
  QCOMPARE(rig.pane->DocumentOf(article), documents[0]);

  // A top-level article selected: the new article goes to the top level.
  library.select("Readme");
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  // The top level has no item of its own. An article beside a top-level one is therefore stored
  // with parent 0 and shown as the item after the three first ones.
  QCOMPARE(articletest::storedNodes(library.path).back().parent_id, 0);
  QCOMPARE(rig.tree()->topLevelItem(3)->text(0), QStringLiteral("NewArticle"));
}

void ArticleTreeViewTest::failedAddAddsNothing() {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  // (A file whose tree cannot be read does not open at all: see unreadableDatabaseSaysSo.)
  const std::vector<Case> cases = {
      {"a trigger refuses new rows",
       [](const fs::path& path) {
         articletest::makeDatabase(path, {});
         platform::SqliteConnection writer;
         writer.open(path);
         // The trigger aborts each insert while reading still works. That gives a database which
         // opens normally and then refuses to store a new node. It is created after makeDatabase
         // so that it cannot disturb the making of the file.
         writer.execute("CREATE TRIGGER refuse BEFORE INSERT ON tree_table BEGIN SELECT RAISE(ABORT, 'no'); END;");
       }},
  };
  for (const Case& c : cases) {
    const fs::path path = qvtest::freshFolder() / "spoilt.adb";
    c.make(path);
    PaneRig rig;
    rig.openPath = path.string();
    rig.run(res::ID_OPEN_ARTICLE_DATABASE);
    QVERIFY2(rig.pane->IsDatabaseOpen() && rig.outline().isEmpty(), c.what);
    ScriptedMessages messages;
    rig.run(res::ID_ARTICLE_NEW_ARTICLE);
    rig.run(res::ID_ARTICLE_NEW_STAGE);
    // The two commands run one after the other and each gives its own message, naming the kind of
    // node. A new node gets its item, its label editor and its document only once the row is
    // stored, so none of the three may exist here.
    QCOMPARE(messages.texts(), (QStringList{QStringLiteral("The new article could not be added to the database."),
                                            QStringLiteral("The new stage could not be added to the database.")}));
    QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
    QVERIFY2(rig.outline().isEmpty(), c.what);
    QVERIFY2(rig.labelEditor() == nullptr, c.what);
    QVERIFY2(articletest::openArticleDocuments().empty(), c.what);
  }

  // A database locked by another connection's write: the add gives up after the busy time.
  OpenLibrary library;
  PaneRig& rig = library.rig;
  // The short timeout keeps the test quick; the pane's usual wait is announced as up to 60
  // seconds. The cast to a reference throws if the pane's database is of another class, so a
  // changed backend shows up here at once.
  dynamic_cast<CSqlite3Connect&>(*rig.pane->GetDatabase()).SetBusyTimeout(std::chrono::milliseconds(50));
  platform::SqliteConnection locker;
  locker.open(library.path);
  // BEGIN IMMEDIATE takes SQLite's write lock without changing anything. Others can still read the
  // file but cannot write to it until this transaction ends.
  QCOMPARE(locker.execute("BEGIN IMMEDIATE;"), 0);
  library.select("Templates");
  ScriptedMessages messages;
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  QCOMPARE(messages.texts().size(), 1);
  QCOMPARE(rig.outline(), kLibraryOutline);
  QVERIFY(articletest::openArticleDocuments().empty());
  // The failed add also leaves the selection alone, so a second try would go to the same place.
  QCOMPARE(rig.tree()->currentItem(), rig.item("Templates"));
}

void ArticleTreeViewTest::noNodeIsAddedUnderAStageAnotherProgramDeleted() {
  // Both commands have to check the parent that the tree shows against the file, and both must end
  // with the same message and the same tree.
  for (int command : {res::ID_ARTICLE_NEW_ARTICLE, res::ID_ARTICLE_NEW_STAGE}) {
    OpenLibrary library;
    PaneRig& rig = library.rig;
    library.select("Macros");  // New adds beside it, under "Old"
    // Another program deletes "Old", whose article moves up a level there.
    {
      // A second database object on the same file plays the other program. The inner block
      // destroys it before the command runs, so the pane meets a changed file and not a locked
      // one.
      std::unique_ptr<CDatabaseLayer> other(DatabaseFactory::Instance().CreateObject("sqlite3"));
      QVERIFY(other->Open(library.path.string(), {}, {}, {}));
      QVERIFY(other->DeleteArticleStage(4));
    }
    ScriptedMessages messages;
    rig.run(command);
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("The stage \"Old\" is no longer in the database: another program deleted it. "
                                        "Nothing was added; the tree now shows what the database holds.")});
    QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
    // "Macros" is shown directly under "Cpp", where the other program's deletion put it. The tree
    // was thus read again and not just stripped of the missing stage.
    QCOMPARE(rig.outline(), QStringLiteral("Cpp[Templates Lambdas Macros] Net[Sockets] Readme"));
    // One row fewer than kLibrary: "Old" is gone and nothing was added in its place, in particular
    // no node with a parent that does not exist.
    QCOMPARE(articletest::storedNodes(library.path).size(), kLibrary.size() - 1);
    QVERIFY(rig.labelEditor() == nullptr);
    QVERIFY(articletest::openArticleDocuments().empty());
  }
}

void ArticleTreeViewTest::renameStoresTheNameAndRetitlesTheDocument() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  rig.doubleClick(QStringLiteral("Templates"));
  const auto documents = articletest::openArticleDocuments();
  QCOMPARE(documents.size(), std::size_t(1));

  // A quote would end an SQL string early if the name were pasted into a statement, a tab is an
  // unusual character in a label, and the last name goes beyond ASCII. All three must come back
  // unchanged from the file.
  const QStringList names = {QStringLiteral("It's \"quoted\""), QStringLiteral("tab\there"),
                             QStringLiteral("Überblick – 概要")};
  library.select("Templates");
  for (const QString& name : names) {
    rig.run(res::ID_ARTICLE_RENAME);
    rig.finishEdit(name, Qt::Key_Return);
    QCOMPARE(rig.tree()->currentItem()->text(0), name);
    // "Templates" is node 2. The id stays the same through all renames, so the file is checked by
    // id while the label changes.
    QCOMPARE(articletest::storedName(library.path, 2), std::optional<std::string>(name.toStdString()));
    QCOMPARE(documents[0]->title(), name);
  }
  // Escape cancels: label, database and title stay.
  rig.run(res::ID_ARTICLE_RENAME);
  // Escape ends the edit with text already typed in it, so this shows that the text is dropped and
  // not just that nothing was entered.
  rig.finishEdit(QStringLiteral("Cancelled"), Qt::Key_Escape);
  QCOMPARE(rig.tree()->currentItem()->text(0), names.back());
  QCOMPARE(articletest::storedName(library.path, 2), std::optional<std::string>(names.back().toStdString()));
  // A stage's new name touches no document.
  library.select("Cpp");
  rig.run(res::ID_ARTICLE_RENAME);
  rig.finishEdit(QStringLiteral("C++"), Qt::Key_Return);
  QCOMPARE(articletest::storedName(library.path, 1), std::optional<std::string>("C++"));
  // The open document belongs to node 2 and the rename was on stage 1, so its title must still be
  // the last article name.
  QCOMPARE(documents[0]->title(), names.back());
}

void ArticleTreeViewTest::renameTheDatabaseRefusesKeepsTheOldLabel() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  // The wait is cut from its usual length to 50 milliseconds, since the rename below runs into a
  // lock that is not let go while it waits.
  dynamic_cast<CSqlite3Connect&>(*rig.pane->GetDatabase()).SetBusyTimeout(std::chrono::milliseconds(50));
  rig.doubleClick(QStringLiteral("Lambdas"));
  platform::SqliteConnection locker;
  locker.open(library.path);
  QCOMPARE(locker.execute("BEGIN IMMEDIATE;"), 0);
  library.select("Lambdas");
  rig.run(res::ID_ARTICLE_RENAME);
  rig.finishEdit(QStringLiteral("Closures"), Qt::Key_Return);
  // The editor puts the typed text into the item before the database has agreed to it. When the
  // store fails the old name has to be put back, in the label and in the title of the open
  // document alike.
  QCOMPARE(rig.item("Lambdas")->text(0), QStringLiteral("Lambdas"));
  QCOMPARE(articletest::openArticleDocuments().front()->title(), QStringLiteral("Lambdas"));
  // The lock is let go before the file is checked, so the result is what remains after the other
  // program is done.
  locker.execute("ROLLBACK;");
  QCOMPARE(articletest::storedName(library.path, 3), std::optional<std::string>("Lambdas"));
}

void ArticleTreeViewTest::renameOfANodeAnotherProgramDeletedSaysSoAndShowsTheFile() {
  const struct {
    const char* selected;
    std::vector<int> deletedElsewhere;  // by a Delete Selected in another program
    const char* message;
    const char* outline;
  } cases[] = {
      {"Lambdas",
       {3},
       "The article \"Lambdas\" is no longer in the database",
       "Cpp[Templates Old[Macros]] Net[Sockets] Readme"},
      {"Old", {4, 5}, "The stage \"Old\" is no longer in the database", "Cpp[Templates Lambdas] Net[Sockets] Readme"},
  };
  for (const auto& c : cases) {
    OpenLibrary library;
    PaneRig& rig = library.rig;
    // For "Lambdas" this opens a document, whose title must not take the refused name. For the
    // stage "Old" it opens none.
    rig.doubleClick(QString::fromLatin1(c.selected));
    {
      std::unique_ptr<CDatabaseLayer> other(DatabaseFactory::Instance().CreateObject("sqlite3"));
      QVERIFY(other->Open(library.path.string(), {}, {}, {}));
      QVERIFY(other->DeleteArticleNodes(c.deletedElsewhere, {}));
    }
    // The rows are counted after the other program's deletion and before the rename. An equal
    // count afterwards shows that the rename did not bring the missing node back.
    const std::vector<ArticleNodeRecord> stored = articletest::storedNodes(library.path);
    library.select(c.selected);
    ScriptedMessages messages;
    rig.run(res::ID_ARTICLE_RENAME);
    rig.finishEdit(QStringLiteral("Renamed"), Qt::Key_Return);
    // Work that the end of the edit has queued runs here. The checks below then also catch a
    // second message that would come late.
    QCoreApplication::processEvents();
    QVERIFY2(messages.texts().size() == 1, c.selected);
    QVERIFY2(messages.texts().front().startsWith(QString::fromLatin1(c.message)),
             qPrintable(messages.texts().join('|')));
    QVERIFY2(messages.texts().front().contains(QStringLiteral("another program deleted it")), c.selected);
    QCOMPARE(messages.shown().front().icon, framework::MessageIcon::Error);
    QCOMPARE(rig.outline(), QString::fromLatin1(c.outline));
    QCOMPARE(articletest::storedNodes(library.path).size(), stored.size());
    QVERIFY(rig.item("Renamed") == nullptr);
    for (const articletest::TestArticleDoc* document : articletest::openArticleDocuments())
      QVERIFY(document->title() != QStringLiteral("Renamed"));
  }
}

void ArticleTreeViewTest::newNodeWhileRenamingCommitsTheRenameFirst() {
  // A tool bar button takes no focus, so a label editor is still open when it runs.
  OpenLibrary library;
  PaneRig& rig = library.rig;
  // "Old" is opened by hand so that the view differs from what a fresh read would show. The checks
  // after the add can then tell whether the view was kept.
  rig.item("Old")->setExpanded(true);
  library.select("Templates");
  rig.run(res::ID_ARTICLE_RENAME);
  rig.labelEditor()->setText(QStringLiteral("Generics"));
  rig.run(res::ID_ARTICLE_NEW_STAGE);
  // A closed label editor is deleted later by the event loop. Sending the pending deletions
  // removes it now, so that finishEdit below finds the editor of the new stage and not the old one
  // of "Templates".
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(articletest::storedName(library.path, 2), std::optional<std::string>("Generics"));
  rig.finishEdit(QStringLiteral("Drafts"), Qt::Key_Return);
  // The new stage went beside the article that was selected, under "Cpp", and the rename typed
  // before it was stored first. Both changes show in one outline.
  QCOMPARE(rig.outline(), QStringLiteral("Cpp[Generics Lambdas Old[Macros] Drafts] Net[Sockets] Readme"));
  // The view keeps what it showed around the new stage.
  QVERIFY(rig.item("Cpp")->isExpanded());
  QVERIFY(rig.item("Old")->isExpanded());
  QVERIFY(!rig.item("Net")->isExpanded());
  QCOMPARE(rig.tree()->currentItem(), rig.item("Generics"));

  // A label left unchanged stores nothing: the database sees no rename of it.
  platform::SqliteConnection watcher;
  watcher.open(library.path);
  QCOMPARE(watcher.execute("CREATE TABLE renames (id integer);"), 0);
  // The trigger fires for every update that sets the name column, even when the new name equals
  // the old one. Comparing the stored name could not show such a needless write.
  QCOMPARE(watcher.execute("CREATE TRIGGER count_renames AFTER UPDATE OF name ON tree_table "
                           "BEGIN INSERT INTO renames VALUES (new.id); END;"),
           0);
  library.select("Generics");
  rig.run(res::ID_ARTICLE_RENAME);
  // The editor is open with its text unchanged when New Stage ends it. The table must have no row
  // for node 2 afterwards.
  rig.run(res::ID_ARTICLE_NEW_STAGE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  rig.finishEdit(QStringLiteral("Plans"), Qt::Key_Return);
  QCOMPARE(watcher.scalarInt("SELECT count(*) FROM renames WHERE id = 2;"), 0);
  QCOMPARE(rig.outline(), QStringLiteral("Cpp[Generics Lambdas Old[Macros] Drafts Plans] Net[Sockets] Readme"));

  // Rename again on the label being edited keeps that editor and its text.
  library.select("Lambdas");
  rig.run(res::ID_ARTICLE_RENAME);
  rig.labelEditor()->setText(QStringLiteral("Closures"));
  // A second Rename must not end the edit that is open and start a new one, for then the typed
  // text would be stored or lost. The file still holds "Lambdas" at this point, and the name is
  // stored once the edit is finished.
  rig.run(res::ID_ARTICLE_RENAME);
  QCOMPARE(rig.labelEditor()->text(), QStringLiteral("Closures"));
  QCOMPARE(articletest::storedName(library.path, 3), std::optional<std::string>("Lambdas"));
  rig.finishEdit(QStringLiteral("Closures"), Qt::Key_Return);
  QCOMPARE(articletest::storedName(library.path, 3), std::optional<std::string>("Closures"));
}

void ArticleTreeViewTest::deleteArticleAsksAndClosesItsDocument() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  rig.doubleClick(QStringLiteral("Templates"));
  // A result row listed before the deletion.
  rig.findText = QStringLiteral("templ");
  rig.run(res::ID_ARTICLE_FIND);
  // The row has to be there before the deletion, or its absence later would show nothing. The text
  // "templ" also tests that the case of the letters is ignored.
  QCOMPARE(qvtest::ResultList(rig.results->List())->rowCount(), 1);
  library.select("Templates");
  // The command for the other kind of node is off, so an article cannot be deleted by the stage
  // command. deleteStageMovesItsChildrenUp checks the opposite case.
  QVERIFY(!rig.enabled(res::ID_ARTICLE_DELETE_STAGE));

  ScriptedMessages messages;
  messages.answer(QMessageBox::No);
  rig.run(res::ID_ARTICLE_DELETE_ARTICLE);
  const QString question =
      QStringLiteral("Do you want to delete the article \"Templates\" ? It cannot be recovered if has been deleted.");
  QCOMPARE(messages.texts(), QStringList{question});
  // No is the default button, so pressing Return without reading does not delete.
  QCOMPARE(messages.shown().back().defaultButton, QMessageBox::No);
  QCOMPARE(messages.shown().back().buttons, QMessageBox::Yes | QMessageBox::No);
  QCOMPARE(rig.outline(), kLibraryOutline);
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));

  // Yes: the article goes, and its window closes without storing what it holds.
  QPointer<articletest::TestArticleDoc> document = articletest::openArticleDocuments().front();
  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_ARTICLE);
  QVERIFY(rig.item("Templates") == nullptr);
  QVERIFY(!articletest::storedName(library.path, 2));
  QVERIFY(articletest::openArticleDocuments().empty());
  // The pointer is a QPointer, which turns null when the document is destroyed. The window may
  // therefore be gone completely or be on its way out, and in the second case it must be marked as
  // discarded so that closing it stores nothing.
  QVERIFY(!document || document->discarded);
  // Its row left the results with it; Find no longer lists it either.
  QCOMPARE(qvtest::ResultList(rig.results->List())->rowCount(), 0);
  // No row is left, so the double-click lands in an empty list. It must not open the article that
  // was listed there.
  qvtest::ResultList(rig.results->List())->selectRow(0);
  articletest::doubleClickAt(qvtest::ResultList(rig.results->List())->viewport(),
                             qvtest::ResultList(rig.results->List())
                                 ->visualItemRect(qvtest::ResultList(rig.results->List())->item(0, 0))
                                 .center());
  QVERIFY(articletest::openArticleDocuments().empty());
  rig.run(res::ID_ARTICLE_FIND);
  QCOMPARE(qvtest::ResultList(rig.results->List())->rowCount(), 0);

  // A new item, possibly at the deleted item's address, gets its own document.
  library.select("Lambdas");
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  articletest::Node fresh = rig.tree()->currentItem();
  // The pane finds a document by the address of its tree item, and memory freed with the deleted
  // item may be handed out again. If the old entry had stayed, the new item could be given the
  // closed document.
  QCOMPARE(rig.pane->DocumentOf(fresh), articletest::openArticleDocuments().back());
  rig.finishEdit(QStringLiteral("Fresh"), Qt::Key_Return);
  QCOMPARE(articletest::openArticleDocuments().back()->title(), QStringLiteral("Fresh"));

  // An article without a document: nothing stays recorded under the deleted item's
  // address, which a later item may be given.
  const articletest::Node deleted = rig.item("Lambdas");
  library.select("Lambdas");
  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_ARTICLE);
  QVERIFY(rig.item("Lambdas") == nullptr);
  // Node 3 is deleted, so asking for it by id must open nothing. The one document counted below is
  // that of "Fresh".
  rig.pane->OpenArticle(3);
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));
  QVERIFY(rig.pane->DocumentOf(deleted) == nullptr);
}

void ArticleTreeViewTest::deleteStageMovesItsChildrenUp() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  library.select("Old");
  // A stage is selected, so Delete Article is off; the counterpart is checked in
  // deleteArticleAsksAndClosesItsDocument.
  QVERIFY(!rig.enabled(res::ID_ARTICLE_DELETE_ARTICLE));
  ScriptedMessages messages;
  messages.answer(QMessageBox::No);
  rig.run(res::ID_ARTICLE_DELETE_STAGE);
  QCOMPARE(messages.texts(),
           QStringList{QStringLiteral(
               "Do you want to delete the stage \"Old\" ? It cannot be recovered if has been deleted.")});
  QCOMPARE(messages.shown().back().defaultButton, QMessageBox::No);
  QCOMPARE(rig.outline(), kLibraryOutline);

  // The view keeps what it showed: Cpp expanded, Net collapsed, and the child that takes
  // the deleted stage's row is current.
  rig.item("Old")->setExpanded(true);
  QVERIFY(rig.item("Cpp")->isExpanded());
  QVERIFY(!rig.item("Net")->isExpanded());
  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_STAGE);
  // "Macros" moves from "Old" to its parent "Cpp" and takes the row that the stage had. One record
  // fewer is left than at the start, because the stage is the only node removed.
  QCOMPARE(rig.outline(), QStringLiteral("Cpp[Templates Lambdas Macros] Net[Sockets] Readme"));
  QCOMPARE(rig.pane->Records().size(), kLibrary.size() - 1);
  QVERIFY(rig.item("Cpp")->isExpanded());
  QVERIFY(!rig.item("Net")->isExpanded());
  // The selection must not fall away with the deleted item. It passes to the node that now stands
  // in its place, so the keyboard goes on from the same spot.
  QCOMPARE(rig.tree()->currentItem(), rig.item("Macros"));
}

// Another program deleted the stage, on its own (its article moved up there) or with its
// article: Delete Stage says so and shows what the file holds, with no node left that is
// not stored.
void ArticleTreeViewTest::deleteStageOfAStageAnotherProgramDeletedSaysSoAndShowsTheFile() {
  const struct {
    const char* what;
    // Each case makes its change through a second database object. The bool result is checked,
    // since a deletion that did nothing would leave the pane with an ordinary Delete Stage.
    std::function<bool(CDatabaseLayer&)> deleteElsewhere;
    const char* outline;
  } cases[] = {
      {"the stage alone", [](CDatabaseLayer& other) { return other.DeleteArticleStage(4); },
       "Cpp[Templates Lambdas Macros] Net[Sockets] Readme"},
      {"the stage with its article",
       [](CDatabaseLayer& other) {
         return other.DeleteArticleNodes({4, 5}, {});
       },
       "Cpp[Templates Lambdas] Net[Sockets] Readme"},
  };
  for (const auto& c : cases) {
    OpenLibrary library;
    PaneRig& rig = library.rig;
    rig.item("Old")->setExpanded(true);
    {
      std::unique_ptr<CDatabaseLayer> other(DatabaseFactory::Instance().CreateObject("sqlite3"));
      QVERIFY(other->Open(library.path.string(), {}, {}, {}));
      QVERIFY(c.deleteElsewhere(*other));
    }
    // This is the state of the file after the other program's change. Delete Stage must leave it
    // alone, and the records must have the same number of nodes after the tree is read again.
    const std::vector<ArticleNodeRecord> stored = articletest::storedNodes(library.path);
    library.select("Old");
    ScriptedMessages messages;
    messages.answer(QMessageBox::Yes);
    rig.run(res::ID_ARTICLE_DELETE_STAGE);
    // The first message is the question, which is asked before the pane finds that the stage is
    // gone. The second is the error.
    QVERIFY2(messages.texts().size() == 2, c.what);
    QCOMPARE(messages.texts().back(),
             QStringLiteral("The stage \"Old\" is no longer in the database: another program deleted it. The tree "
                            "now shows what the database holds."));
    QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
    QVERIFY2(rig.outline() == QString::fromLatin1(c.outline), qPrintable(rig.outline()));
    QVERIFY2(rig.pane->Records().size() == stored.size(), c.what);
    QVERIFY2(articletest::storedNodes(library.path).size() == stored.size(), c.what);
  }
}

// A rename left open on a stage another program deleted, then a deletion: its question is a
// real modal box, which takes the focus from the label editor and so ends the edit. The
// deletion never acts on a tree read again meanwhile, the other stage stays, and the user
// is told once that the stage is gone.
void ArticleTreeViewTest::aRenameLeftOpenOnAStageAnotherProgramDeletedThenADeletionKeepsTheOtherStage() {
  // Both deletions have to hold out here, as each asks its question while the label editor is
  // still open.
  for (const int command : {res::ID_ARTICLE_DELETE_STAGE, res::ID_ARTICLE_DELETE_SELECTED}) {
    // The ids are 1 for "Old", 2 for "Draft", 3 for "Papers" and 4 for "Notes". Once the first two
    // are gone, "Papers" takes the first row of the tree, so a deletion that went by position or
    // by an outdated item could hit the wrong stage.
    OpenLibrary library({{0, kStage, "Old"}, {1, kArticle, "Draft"}, {0, kStage, "Papers"}, {3, kArticle, "Notes"}});
    PaneRig& rig = library.rig;
    {
      platform::SqliteConnection other;
      other.open(library.path);
      QCOMPARE(other.execute("DELETE FROM tree_table WHERE id IN (1, 2);"), 0);
    }
    library.select("Old");
    // The helper returns an empty text when the editor is open as intended and otherwise says what
    // went wrong. Without an open editor the test would not reach the case it is for.
    const QString editorProblem = qvtest::leaveARenameOpen(rig, res::ID_ARTICLE_RENAME, QStringLiteral("Renamed"));
    QVERIFY2(editorProblem.isEmpty(), qPrintable(editorProblem));

    ScriptedMessages messages;
    qvtest::RealBoxSeen seen;
    // Scripted answers alone would open no window and so take no focus. With real boxes the edit
    // ends while the question is up, and the tree may be read again before the answer comes back.
    qvtest::answerWithRealBoxes(messages, seen, QMessageBox::Yes);
    rig.run(command);
    // Events left over from the edit run now, so that a second message about the same stage would
    // be in the list below.
    QCoreApplication::processEvents();

    const QString what = QStringLiteral("command %1").arg(command);
    const std::vector<ArticleNodeRecord> stored = articletest::storedNodes(library.path);
    QVERIFY2(stored.size() == 2, qPrintable(what));
    QVERIFY2(articletest::storedName(library.path, 3) == std::optional<std::string>("Papers"), qPrintable(what));
    QVERIFY2(articletest::storedName(library.path, 4) == std::optional<std::string>("Notes"), qPrintable(what));
    QVERIFY2(rig.outline() == QStringLiteral("Papers[Notes]"), qPrintable(what + ": " + rig.outline()));
    // The messages are filtered because the question may be among them. Exactly one of the rest
    // may say that the stage is gone, even though both the rename and the deletion meet that fact.
    const QStringList gone = messages.texts().filter(QStringLiteral("is no longer in the database"));
    QVERIFY2(gone == QStringList{QStringLiteral("The stage \"Old\" is no longer in the database: another program "
                                                "deleted it. The tree now shows what the database holds.")},
             qPrintable(what + ": " + messages.texts().join('|')));
  }
}

// Another program added an article and a stage (holding an article) under "Cpp" after the
// tree was read. Both deletions keep those nodes, which end at the top level; the tree shows
// them there and the user is told how many there were and where they went.
void ArticleTreeViewTest::deletionsOfAStageAnotherProgramAddedToShowWhereTheAddedNodesWent() {
  const struct {
    int command;
    const char* outline;
  } cases[] = {
      {res::ID_ARTICLE_DELETE_SELECTED, "Net[Sockets] Readme Extra Added[Inner]"},
      {res::ID_ARTICLE_DELETE_STAGE, "Templates Lambdas Old[Macros] Net[Sockets] Readme Extra Added[Inner]"},
  };
  for (const auto& c : cases) {
    OpenLibrary library;
    PaneRig& rig = library.rig;
    {
      std::unique_ptr<CDatabaseLayer> other(DatabaseFactory::Instance().CreateObject("sqlite3"));
      QVERIFY(other->Open(library.path.string(), {}, {}, {}));
      // The library has 8 nodes, so the new ones get the ids 9, 10 and 11. Checking them matters,
      // as "Inner" is added under the literal id 10.
      QCOMPARE(other->AddArticle(1, "Extra"), 9);
      QCOMPARE(other->AddArticleStage(1, "Added"), 10);
      QCOMPARE(other->AddArticle(10, "Inner"), 11);
    }
    library.select("Cpp");
    ScriptedMessages messages;
    messages.answer(QMessageBox::Yes);
    rig.run(c.command);
    const QString what = QStringLiteral("command %1").arg(c.command);
    QVERIFY2(rig.outline() == QString::fromLatin1(c.outline), qPrintable(what + ": " + rig.outline()));
    QVERIFY2(rig.pane->Records().size() == articletest::storedNodes(library.path).size(), qPrintable(what));
    QVERIFY2(messages.texts().size() == 2, qPrintable(what + ": " + messages.texts().join('|')));
    // The three nodes are "Extra", "Added" and "Inner": the count takes in what lies inside an
    // added stage. The comparison covers the start of the message, so more text may follow it.
    QVERIFY2(messages.texts().back().startsWith(QStringLiteral(
                 "Another program had added 3 nodes below \"Cpp\" that the tree did not show. They were kept and "
                 "are now at the top level.")),
             qPrintable(what + ": " + messages.texts().back()));
  }
}

void ArticleTreeViewTest::refusedSingleDeletionKeepsTheTreeAndSaysSo() {
  const struct {
    const char* what;
    int command;
    const char* selected;
    const char* trigger;
  } cases[] = {
      {"Delete Article", res::ID_ARTICLE_DELETE_ARTICLE, "Templates",
       "CREATE TRIGGER refuse BEFORE DELETE ON tree_table BEGIN SELECT RAISE(ABORT, 'no'); END;"},
      {"Delete Article, its content refused", res::ID_ARTICLE_DELETE_ARTICLE, "Templates",
       "CREATE TRIGGER refuse BEFORE DELETE ON content_table BEGIN SELECT RAISE(ABORT, 'no'); END;"},
      {"Delete Stage", res::ID_ARTICLE_DELETE_STAGE, "Old",
       "CREATE TRIGGER refuse BEFORE DELETE ON tree_table BEGIN SELECT RAISE(ABORT, 'no'); END;"},
  };
  for (const auto& c : cases) {
    OpenLibrary library;
    PaneRig& rig = library.rig;
    rig.doubleClick(QStringLiteral("Templates"));
    QPointer<articletest::TestArticleDoc> document = articletest::openArticleDocuments().front();
    {
      platform::SqliteConnection writer;
      writer.open(library.path);
      // A delete trigger in SQLite fires for each row that is deleted. Without a content row for
      // node 2 the trigger on content_table would have nothing to refuse and the deletion would go
      // through.
      writer.execute("INSERT INTO content_table (node_id, html_text) VALUES (2, 'kept');");
      writer.execute(c.trigger);
    }
    const std::vector<ArticleNodeRecord> before = articletest::storedNodes(library.path);
    library.select(c.selected);
    ScriptedMessages messages;
    messages.answer(QMessageBox::Yes);
    rig.run(c.command);
    QCOMPARE(messages.texts().size(), 2);
    QVERIFY2(messages.texts().back().contains(QStringLiteral("did not store the deletion")), c.what);
    QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
    QVERIFY2(rig.outline() == kLibraryOutline, c.what);
    QVERIFY2(articletest::storedNodes(library.path).size() == before.size(), c.what);
    // The article's window stays open with what it holds.
    QVERIFY2(document && !document->discarded, c.what);
    QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));
  }
}

// The progress window of a deletion that failed is gone before the message comes: the box
// is the window on top and takes Return, and no progress window comes up over it later.
// (The order itself is the flow's, tested there for both kinds; this is the pane's windows.)
void ArticleTreeViewTest::refusedDeleteSelectedTakesItsProgressDownBeforeSayingSo() {
  for (const qvtest::DeletionRefusal& refusal : qvtest::deletionRefusals()) {
    OpenLibrary library;
    PaneRig& rig = library.rig;
    // The progress window normally waits a while before it comes up. With no delay it appears even
    // for this short deletion, so that there is a window to take down.
    rig.pane->SetDeletionProgressDelay(std::chrono::milliseconds(0));
    dynamic_cast<CSqlite3Connect&>(*rig.pane->GetDatabase()).SetBusyTimeout(std::chrono::milliseconds(50));
    platform::SqliteConnection other;
    other.open(library.path);
    // The refusal is set up on this connection, which stays open until the command has run.
    // Closing it earlier could take away what makes the deletion fail.
    refusal.setUp(other);
    library.select("Cpp");
    ScriptedMessages messages;
    messages.answer(QMessageBox::Yes);
    qvtest::RealBoxSeen seen;
    // Real boxes are needed here, because which window is on top and which one takes Return can be
    // seen just with real windows.
    qvtest::answerWithRealBoxes(messages, seen);
    rig.run(res::ID_ARTICLE_DELETE_SELECTED);
    // The result is empty if exactly one box came up and behaved as it should. Otherwise it holds
    // a description, which is printed with the name of the refusal.
    const QString problem = seen.problemWithTheOneBox();
    QVERIFY2(problem.isEmpty(), qPrintable(refusal.what + (": " + problem)));
    QVERIFY2(messages.texts().back().contains(QStringLiteral("did not store the deletion")), refusal.what);
    other.close();
    QVERIFY2(rig.outline() == kLibraryOutline, refusal.what);
    QVERIFY2(articletest::storedNodes(library.path).size() == kLibrary.size(), refusal.what);
  }
}

// Another program holds the write lock for a moment: the deletion waits for it, and while
// it waits the main window says so, with a busy cursor, and runs nothing queued meanwhile.
void ArticleTreeViewTest::aWaitForAnotherProgramsLockIsShownWhileItLasts() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  rig.frame.statusBar()->show();
  rig.frame.show();
  // A window that is not yet on screen gets no paint events, and the count below would stay at
  // zero whatever the pane did.
  QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
  QVERIFY(QApplication::overrideCursor() == nullptr);
  platform::SqliteConnection locker;
  locker.open(library.path);
  QCOMPARE(locker.execute("BEGIN IMMEDIATE;"), 0);
  // The flag is written by the other thread and read by the paint spy and the timer on this one,
  // so it has to be atomic.
  std::atomic<bool> locked{true};
  // Paints of the status bar while the lock is still held: the sign is drawn during the wait.
  int paintsWhileLocked = 0;
  EventSpy paints(rig.frame.statusBar(), QEvent::Paint, [&] { paintsWhileLocked += locked ? 1 : 0; });
  bool queuedRanWhileLocked = false;
  // A timer of 0 runs as soon as the event loop gets a turn. If the wait ran the event loop to get
  // its sign painted, this would run in the middle of the deletion and find the lock still held.
  QTimer::singleShot(0, &rig.frame, [&] { queuedRanWhileLocked = locked; });
  // From here until the join the locker belongs to this thread. No check may be put in between: a
  // failing check returns from the test, and destroying a thread that has not been joined ends the
  // program.
  std::thread otherProgram([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The flag falls before COMMIT lets the lock go. A paint counted with the flag set was
    // therefore certainly made during the wait; the other order could count one that came after
    // it.
    locked = false;
    locker.execute("COMMIT;");
  });

  library.select("Readme");
  ScriptedMessages messages;
  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_ARTICLE);
  otherProgram.join();
  // The deletion went through once the lock was let go, and the sign is up until the
  // window runs its event loop again.
  QCOMPARE(messages.texts().size(), 1);
  QVERIFY(rig.item("Readme") == nullptr);
  // The command has returned, but no event loop has run since. The sign, its text and the busy
  // cursor are still up, which lets the test read them here.
  QVERIFY(rig.pane->WaitSign().isShown());
  QCOMPARE(rig.frame.statusBar()->currentMessage(),
           QStringLiteral("Waiting for the database \"library.adb\": another program has locked it. Waiting up to "
                          "60 seconds..."));
  QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
  QVERIFY(paintsWhileLocked > 0);
  QVERIFY(!queuedRanWhileLocked);

  // One turn of the event loop takes down all three: the sign, the status text and the cursor.
  QCoreApplication::processEvents();
  QVERIFY(!rig.pane->WaitSign().isShown());
  QVERIFY(rig.frame.statusBar()->currentMessage().isEmpty());
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void ArticleTreeViewTest::deleteSelectedRemovesTheWholeSubtree() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  // Children added since the tree was read go with their stage too: a stage in a stage, an
  // article in it, an article beside them.
  library.select("Old");
  rig.run(res::ID_ARTICLE_NEW_STAGE);
  rig.finishEdit(QStringLiteral("Late"), Qt::Key_Return);
  library.select("Late");
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  rig.finishEdit(QStringLiteral("Later"), Qt::Key_Return);
  library.select("Templates");
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  rig.finishEdit(QStringLiteral("Latest"), Qt::Key_Return);
  // The three additions get the parents 4, 9 and 1: "Late" goes into "Old", "Later" into "Late",
  // and "Latest" beside "Templates" under "Cpp".
  QCOMPARE(rig.outline(), QStringLiteral("Cpp[Templates Lambdas Old[Macros Late[Later]] Latest] Net[Sockets] Readme"));
  // Open windows of articles in the subtree: one read from the file, two new ones.
  rig.doubleClick(QStringLiteral("Macros"));
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(3));
  rig.doubleClick(QStringLiteral("Sockets"));
  // The letter "e" occurs in articles inside and outside the branch to be deleted: "Templates",
  // "Later" and "Latest" within it, "Sockets" and "Readme" outside. The result list then shows
  // both what must go and what must stay.
  rig.findText = QStringLiteral("e");
  rig.run(res::ID_ARTICLE_FIND);
  library.select("Cpp");

  ScriptedMessages messages;
  messages.answer(QMessageBox::No);
  rig.run(res::ID_ARTICLE_DELETE_SELECTED);
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Are you sure to delete the selected node and all its "
                                                        "children, as this can not be recovered ?")});
  QCOMPARE(messages.shown().back().defaultButton, QMessageBox::No);
  // After No all 11 nodes are still stored, the 8 of the library and the 3 added here.
  QCOMPARE(articletest::storedNodes(library.path).size(), kLibrary.size() + 3);

  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_SELECTED);
  QCOMPARE(rig.outline(), QStringLiteral("Net[Sockets] Readme"));
  QStringList stored;
  for (const ArticleNodeRecord& node : articletest::storedNodes(library.path)) stored << text(node.name);
  // Eight nodes are gone: the five of the original "Cpp" branch and the three added later. The
  // file is read again here, so this does not rest on what the pane shows.
  QCOMPARE(stored, (QStringList{"Net", "Sockets", "Readme"}));
  // The rows of the deleted articles left the results.
  QCOMPARE(rig.results->Results(), (std::vector<std::pair<int, std::string>>{{7, "Sockets"}, {8, "Readme"}}));
  // The windows of the deleted articles closed without storing; the others stay.
  const auto open = articletest::openArticleDocuments();
  // Four documents were open. Three belonged to the deleted branch, so "Sockets" is the one left.
  QCOMPARE(open.size(), std::size_t(1));
  QCOMPARE(open.front()->title(), QStringLiteral("Sockets"));

  // On an article it removes that article only.
  library.select("Sockets");
  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_SELECTED);
  QCOMPARE(rig.outline(), QStringLiteral("Net Readme"));
  QVERIFY(articletest::openArticleDocuments().empty());
}

void ArticleTreeViewTest::findListsMatchingArticlesIgnoringCase() {
  OpenLibrary library({{0, kStage, "Über Stage"},
                       {1, kArticle, "Überblick"},
                       {1, kArticle, "ÜBERSICHT"},
                       {0, kArticle, "Other"},
                       {0, kArticle, "mixed Über"}});
  PaneRig& rig = library.rig;
  struct Case {
    QString query;
    QStringList titles;
  };
  // The first query shows that upper and lower case are also matched outside ASCII, as "über"
  // finds "ÜBERSICHT". It also matches the name "Über Stage", which is not expected because stages
  // are left out. An empty text matches every article, in the order of the records.
  const std::vector<Case> cases = {
      {QStringLiteral("über"), {"Überblick", "ÜBERSICHT", "mixed Über"}},
      {QStringLiteral("BLICK"), {"Überblick"}},
      {QStringLiteral("nothing"), {}},
      {QString(), {"Überblick", "ÜBERSICHT", "Other", "mixed Über"}},
  };
  for (const Case& c : cases) {
    rig.findText = c.query;
    rig.run(res::ID_ARTICLE_FIND);
    QStringList titles;
    for (int row = 0; row < qvtest::ResultList(rig.results->List())->rowCount(); ++row)
      titles << qvtest::ResultList(rig.results->List())->item(row, 0)->text();
    QCOMPARE(titles, c.titles);
    QCOMPARE(rig.results->ResultKind(), int(CSearchResultView::kArticleResults));
  }
  // A cancelled Find leaves the rows as they were.
  rig.findText = QStringLiteral("über");
  rig.run(res::ID_ARTICLE_FIND);
  // No value means the dialog was cancelled, which is not the same as an empty text: that would
  // list all four articles. The three rows of the search before must stay.
  rig.findText.reset();
  rig.run(res::ID_ARTICLE_FIND);
  QCOMPARE(qvtest::ResultList(rig.results->List())->rowCount(), 3);
  QCOMPARE(rig.results->Results().front(), std::make_pair(2, std::string("Überblick")));
}

void ArticleTreeViewTest::recordsFollowEveryChangeThePaneMakes() {
  // The helper runs a real Find and returns the titles it listed. Find works on the pane's
  // records, so each call shows whether these have kept up with the changes.
  const auto found = [](PaneRig& rig, const QString& query) {
    rig.findText = query;
    rig.run(res::ID_ARTICLE_FIND);
    QStringList titles;
    for (const auto& [id, title] : rig.results->Results()) titles << text(title);
    return titles;
  };
  // A database made in this run: Find sees what was added and named since.
  {
    PaneRig rig;
    rig.newPath = (qvtest::freshFolder() / "fresh.adb").string();
    rig.run(res::ID_NEW_ARTICLE_DATABASE);
    rig.run(res::ID_ARTICLE_NEW_STAGE);
    rig.finishEdit(QStringLiteral("Notes"), Qt::Key_Return);
    rig.tree()->setCurrentItem(rig.item("Notes"));
    rig.run(res::ID_ARTICLE_NEW_ARTICLE);
    rig.finishEdit(QStringLiteral("Sockets on Linux"), Qt::Key_Return);
    QCOMPARE(found(rig, QStringLiteral("linux")), QStringList{"Sockets on Linux"});
    const int id = rig.results->Results().front().first;
    // The new article already has a document, and opening it again would just bring that one
    // forward. Closing it first forces a fresh document, whose load shows the name and id the
    // records now hold.
    rig.pane->CloseArticleDocuments();
    rig.pane->OpenArticle(id);
    QCOMPARE(articletest::openArticleDocuments().back()->loads,
             (std::vector<std::pair<std::string, int>>{{"Sockets on Linux", id}}));
    rig.pane->CloseArticleDocuments();
  }
  // A database read from its file: adds, renames and deletes since then.
  OpenLibrary library;
  PaneRig& rig = library.rig;
  library.select("Sockets");
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  rig.finishEdit(QStringLiteral("Datagrams"), Qt::Key_Return);
  library.select("Lambdas");
  rig.run(res::ID_ARTICLE_RENAME);
  rig.finishEdit(QStringLiteral("Closures"), Qt::Key_Return);
  ScriptedMessages messages;
  messages.answer(QMessageBox::Yes);
  library.select("Readme");
  rig.run(res::ID_ARTICLE_DELETE_ARTICLE);
  // The new article comes last because records are kept in the order of their ids, the rename
  // shows in its old place, and "Readme" is gone.
  QCOMPARE(found(rig, QString()), (QStringList{"Templates", "Closures", "Macros", "Sockets", "Datagrams"}));
  QCOMPARE(found(rig, QStringLiteral("CLOS")), QStringList{"Closures"});
  // A stage deleted with its children moved up, and a whole stage deleted, in place.
  library.select("Old");
  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_STAGE);
  library.select("Net");
  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_SELECTED);
  QCOMPARE(found(rig, QString()), (QStringList{"Templates", "Closures", "Macros"}));
  const QString outline = rig.outline();
  QCOMPARE(outline, QStringLiteral("Cpp[Templates Closures Macros]"));
  // The records are what a reload reads from the file.
  std::vector<ArticleNodeRecord> before = rig.pane->Records();
  // The copy taken above is needed because the reload fills the records anew. Comparing by index
  // also checks the order, so the changes made in place must give the same list as reading the
  // file.
  QVERIFY(rig.pane->ReloadTree());
  QCOMPARE(rig.pane->Records().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    QCOMPARE(rig.pane->Records()[i].id, before[i].id);
    QCOMPARE(rig.pane->Records()[i].parent_id, before[i].parent_id);
    QCOMPARE(rig.pane->Records()[i].type, before[i].type);
    QCOMPARE(rig.pane->Records()[i].name, before[i].name);
  }
  QCOMPARE(rig.outline(), outline);
}

void ArticleTreeViewTest::focusAloneSelectsNothing() {
  // Stages A and B, article R; nothing selected, the tree has the keyboard.
  OpenLibrary library({{0, kStage, "A"}, {0, kStage, "B"}, {0, kArticle, "R"}});
  PaneRig& rig = library.rig;
  rig.frame.activateWindow();
  // A widget takes the keyboard focus just in an active window, so all checks on focus depend on
  // this.
  QVERIFY(QTest::qWaitForWindowActive(&rig.frame));
  const articletest::Tree tree = rig.tree();
  tree->setCurrentItem(nullptr);
  // The focus first goes elsewhere, so that the tree really receives it on the next line. A Qt
  // item view without a current item may pick its first one at that moment, and the pane has to
  // prevent this.
  qvtest::ResultList(rig.results->List())->setFocus();
  tree->setFocus();
  QVERIFY(tree->hasFocus());
  QVERIFY(tree->currentItem() == nullptr);
  QVERIFY(!rig.enabled(res::ID_ARTICLE_RENAME));

  // A new stage named with Return: the editor gives the focus back to the tree.
  rig.run(res::ID_ARTICLE_NEW_STAGE);
  QVERIFY(rig.labelEditor() != nullptr);
  rig.finishEdit(QStringLiteral("C"), Qt::Key_Return);
  QVERIFY(tree->hasFocus());
  // The focus came back from the closed editor. Had that made "A" current, the next article would
  // have been stored inside stage "A".
  QVERIFY(tree->currentItem() == nullptr);
  // The next article goes to the top level, not into the first stage.
  rig.run(res::ID_ARTICLE_NEW_ARTICLE);
  QCOMPARE(articletest::storedNodes(library.path).back().parent_id, 0);
  // "A", "B", "R" and "C" have the places 0 to 3, so the article is the top-level item 4.
  QCOMPARE(rig.tree()->topLevelItem(4)->text(0), QStringLiteral("NewArticle"));
  rig.finishEdit(QStringLiteral("S"), Qt::Key_Return);
  QCOMPARE(rig.outline(), QStringLiteral("A B R C S"));
  // The pane's own selection of the new article stays; the keys still move it.
  QCOMPARE(tree->currentItem(), rig.item("S"));
  // The guard against a selection made by focus must not block the arrow keys: Up moves from "S"
  // to "C", the node above it.
  QTest::keyClick(tree, Qt::Key_Up);
  QCOMPARE(tree->currentItem(), rig.item("C"));
}

void ArticleTreeViewTest::newArticleTakesItsNameFromTheKeyboard() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  rig.frame.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&rig.frame));
  const articletest::Tree tree = rig.tree();
  tree->setFocus();
  library.select("Templates");
  QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
  // The new document window may ask for activation through queued events. Running them first shows
  // whether the editor still has the focus after that.
  QCoreApplication::processEvents();
  // The label editor is open and has the keyboard, though the article's window opened.
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));
  QVERIFY(rig.labelEditor() != nullptr);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.labelEditor()));
  // Ctrl+A selects the default name, so the typed text replaces it and is not added to it. The
  // keys go to whatever has the focus, as they would for a user.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::sendPostedEvents();
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Typed"));
  const int id = tree->currentItem()->data(0, CArticleTreeView::kNodeIdRole).toInt();
  QCOMPARE(articletest::storedName(library.path, id), std::optional<std::string>("Typed"));
  QCOMPARE(articletest::openArticleDocuments().front()->title(), QStringLiteral("Typed"));
}

void ArticleTreeViewTest::unreadableDatabaseSaysSoAndShowsNothing() {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"plain text", [](const fs::path& path) { std::ofstream(path) << "plain text, not a database\n"; }},
      {"no tree table",
       [](const fs::path& path) {
         articletest::makeDatabase(path, kLibrary);
         platform::SqliteConnection writer;
         writer.open(path);
         writer.execute("DROP TABLE tree_table;");
       }},
      {"a book database",
       [](const fs::path& path) {
         std::unique_ptr<CDatabaseLayer> books(DatabaseFactory::Instance().CreateObject("sqlite3"));
         // A check that fails in this lambda returns from the lambda alone; Qt Test still counts
         // the test as failed. The file is a valid SQLite database with the tables for books, so
         // opening it succeeds and reading an article tree from it does not.
         QVERIFY(books->Create(path.string(), {}, {}, {}) && books->CreateBookTables());
         QVERIFY(books->AddBook(0, "/books/a.pdf") != 0);
         books->Close();
       }},
      {"an empty book database",
       [](const fs::path& path) {
         std::unique_ptr<CDatabaseLayer> books(DatabaseFactory::Instance().CreateObject("sqlite3"));
         QVERIFY(books->Create(path.string(), {}, {}, {}) && books->CreateBookTables());
         books->Close();
       }},
      {"damaged part way",
       [](const fs::path& path) {
         // Enough rows to fill many pages; the last page of the file is overwritten, so a
         // read of the table stops with an error after the rows before it.
         articletest::makeDatabase(path, {});
         platform::SqliteConnection writer;
         writer.open(path);
         // The format pads the number to 80 digits, so a name has 88 characters. The 400 names
         // take at least 35,200 bytes, more than eight blocks of 4096 bytes, and the damaged end
         // leaves many readable rows before it.
         QCOMPARE(writer.execute("INSERT INTO tree_table (parent_id, type, name) WITH RECURSIVE n(i) AS (SELECT 1 "
                                 "UNION ALL SELECT i + 1 FROM n WHERE i < 400) SELECT 0, 1, printf('Article %080d', i) "
                                 "FROM n;"),
                  0);
         // The connection is closed first so that SQLite has written everything and does not
         // overwrite the damage made below.
         writer.close();
         const auto size = fs::file_size(path);
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(static_cast<std::streamoff>(size - 4096));
         const std::string garbage(4096, '\x5a');
         file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
         file.close();
         std::vector<ArticleNodeRecord> partial;
         std::unique_ptr<CDatabaseLayer> reader(DatabaseFactory::Instance().CreateObject("sqlite3"));
         QVERIFY(reader->Open(path.string(), {}, {}, {}));
         // The fixture is checked by itself: the read must fail, and must have delivered more than
         // 100 rows before it did. Otherwise the case would not show that a partly read tree is
         // thrown away.
         QVERIFY(!reader->LoadArticleTree(partial));
         QVERIFY2(partial.size() > 100, "the fixture fails part way through the rows");
         reader->Close();
       }},
  };
  for (const Case& c : cases) {
    const fs::path folder = qvtest::freshFolder("unreadable");
    const fs::path path = folder / "unreadable.adb";
    c.make(path);
    std::ifstream in(path, std::ios::binary);
    // The content is taken before the pane touches the file and compared with what is there
    // afterwards.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Opened with another database open, and answered Yes to closing it.
    OpenLibrary library;
    PaneRig& rig = library.rig;
    ScriptedMessages messages;
    messages.answer(QMessageBox::Yes);
    rig.openPath = path.string();
    rig.run(res::ID_OPEN_ARTICLE_DATABASE);
    // Said at once, naming the file.
    QVERIFY2(messages.texts().size() == 2, qPrintable(messages.texts().join(QLatin1Char('|'))));
    QVERIFY2(messages.texts().back().contains(text(path.string())), qPrintable(messages.texts().back()));
    QCOMPARE(messages.shown().back().icon, framework::MessageIcon::Error);
    // Nothing of it shown; the no-database state.
    QVERIFY2(rig.outline().isEmpty(), c.what);
    QVERIFY2(rig.pane->Records().empty(), c.what);
    QVERIFY2(!rig.pane->IsDatabaseOpen(), c.what);
    // The object may outlive the failed open, so either no database or an empty path counts as
    // closed.
    QVERIFY2(rig.pane->GetDatabase() == nullptr || rig.pane->OpenDatabasePath().empty(), c.what);
    for (int id : {res::ID_ARTICLE_NEW_STAGE, res::ID_ARTICLE_NEW_ARTICLE, res::ID_ARTICLE_FIND,
                   res::ID_ARTICLE_DATABASE_PROPERTY, res::ID_ARTICLE_DELETE_SELECTED})
      QVERIFY2(!rig.enabled(id), c.what);
    // The file is as it was, and nothing was left beside it.
    std::ifstream after(path, std::ios::binary);
    QVERIFY2(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()) == bytes, c.what);
    // The folder held one file. A second entry would be something the failed open had left there,
    // such as a journal.
    QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), std::ptrdiff_t(1));
    // A later open of a good database works as usual.
    rig.openPath = library.path.string();
    rig.run(res::ID_OPEN_ARTICLE_DATABASE);
    QCOMPARE(rig.outline(), kLibraryOutline);
  }
}

void ArticleTreeViewTest::treeUnreadableAfterAChangeClosesTheDatabase() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  rig.doubleClick(QStringLiteral("Lambdas"));
  // Another program takes the tree away: Delete Selected fails, and the reload after it
  // cannot read the tree.
  platform::SqliteConnection writer;
  writer.open(library.path);
  // The table is renamed and not emptied, so each later statement on tree_table fails, both the
  // deletion and the reload.
  QCOMPARE(writer.execute("ALTER TABLE tree_table RENAME TO elsewhere;"), 0);
  writer.close();
  library.select("Old");
  ScriptedMessages messages;
  messages.answer(QMessageBox::Yes);
  rig.run(res::ID_ARTICLE_DELETE_SELECTED);
  // The three messages are the question, the failed deletion, and the tree that cannot be read, in
  // that order. The last names the file, since the database is then closed.
  QCOMPARE(messages.texts().size(), 3);
  QVERIFY2(messages.texts().back().contains(text(library.path.string())), qPrintable(messages.texts().back()));
  QVERIFY(rig.outline().isEmpty());
  QVERIFY(rig.pane->Records().empty());
  QVERIFY(!rig.pane->IsDatabaseOpen());
  QVERIFY(!rig.enabled(res::ID_ARTICLE_NEW_ARTICLE));
  // The open article's window closed with the database.
  QVERIFY(articletest::openArticleDocuments().empty());
}

void ArticleTreeViewTest::doubleClickOpensAnArticleOnce() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  const auto doubleClick = [&rig](const QString& name) { rig.doubleClick(name); };
  doubleClick(QStringLiteral("Cpp"));  // a stage: it collapses, no document
  QVERIFY(articletest::openArticleDocuments().empty());
  QVERIFY(!rig.item("Cpp")->isExpanded());
  rig.item("Cpp")->setExpanded(true);

  doubleClick(QStringLiteral("Lambdas"));
  auto documents = articletest::openArticleDocuments();
  QCOMPARE(documents.size(), std::size_t(1));
  // One load with the article's name and id is recorded, so its content is read once from the
  // file.
  QCOMPARE(documents[0]->loads, (std::vector<std::pair<std::string, int>>{{"Lambdas", 3}}));
  QCOMPARE(documents[0]->title(), QStringLiteral("Lambdas"));
  QCOMPARE(rig.pane->DocumentOf(rig.item("Lambdas")), documents[0]);

  doubleClick(QStringLiteral("Templates"));
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(2));
  QCOMPARE(rig.frame.activeDocument(), articletest::openArticleDocuments()[1]);
  // Again, and after a reload that forgets the map: the open document comes to the front.
  rig.pane->ReloadTree();
  // The reload built new items, so "Cpp" is opened again to give "Lambdas" a place on screen for
  // the double-click.
  rig.item("Cpp")->setExpanded(true);
  // The map goes by the address of an item, and the reload replaced the items. The open document
  // must now be found another way, by its article's id, or the next double-click would open it
  // twice.
  QVERIFY(rig.pane->DocumentOf(rig.item("Lambdas")) == nullptr);
  doubleClick(QStringLiteral("Lambdas"));
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(2));
  QCOMPARE(rig.frame.activeDocument(), documents[0]);

  // Save Article Database saves the modified article documents through their template.
  ScriptedMessages messages;
  messages.answer(QMessageBox::No);
  rig.run(res::ID_SAVE_ARTICLE_DATABASE);
  // No document has been modified yet, so saving has nothing to ask about. After setModified the
  // same command asks once, for "Lambdas" alone.
  QVERIFY(messages.texts().isEmpty());
  documents[0]->setModified(true);
  rig.run(res::ID_SAVE_ARTICLE_DATABASE);
  QCOMPARE(messages.texts(), QStringList{QStringLiteral("Save changes to Lambdas?")});

  // A closing document leaves the map.
  rig.pane->OpenArticle(2);
  // A document that closes must tell the pane. Its entry would otherwise point to a destroyed
  // object the next time the article is opened.
  rig.pane->ForgetArticleDocument(articletest::openArticleDocuments()[1]);
  QVERIFY(rig.pane->DocumentOf(rig.item("Templates")) == nullptr);
}

void ArticleTreeViewTest::openArticleFromTheResultPane() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  rig.findText = QStringLiteral("s");
  rig.run(res::ID_ARTICLE_FIND);  // Templates, Lambdas, Macros, Sockets
  QCOMPARE(qvtest::ResultList(rig.results->List())->rowCount(), 4);
  const qvtest::ResultList list(rig.results->List());
  // Row 3 is "Sockets", the last of the four matches. "Net" is still collapsed, so this also opens
  // an article that the tree does not show at the moment.
  list->selectRow(3);
  articletest::doubleClickAt(list->viewport(), list->visualItemRect(list->item(3, 0)).center());
  auto documents = articletest::openArticleDocuments();
  QCOMPARE(documents.size(), std::size_t(1));
  QCOMPARE(documents[0]->loads, (std::vector<std::pair<std::string, int>>{{"Sockets", 7}}));
  // An article opened from the results is entered in the map just like one opened from the tree,
  // so a later rename or deletion reaches its document.
  QCOMPARE(rig.pane->DocumentOf(rig.item("Sockets")), documents[0]);
  // Once more: the open document is activated, not opened twice.
  articletest::doubleClickAt(list->viewport(), list->visualItemRect(list->item(3, 0)).center());
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));
  // An id that is no longer in the snapshot opens nothing.
  rig.pane->OpenArticle(99);
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));
}

void ArticleTreeViewTest::contextMenuOffersTheArticleCommands() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  library.select("Readme");
  framework::ScriptedPopups popups;
  // The choice is made beforehand because the menu comes up while the event below is being
  // handled, and nothing can be answered in between.
  popups.choose(res::ID_ARTICLE_NEW_STAGE);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), rig.pane->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(rig.pane, &event);
  QCOMPARE(popups.offered().size(), std::size_t(1));
  QStringList offered;
  for (const framework::OfferedItem& item : popups.offered().front())
    offered << item.text + (item.enabled ? QString() : QStringLiteral(" (off)"));
  // The list checks the order, the shortcut texts and which commands are off in one go. Delete
  // Stage is the only one off, as the selected "Readme" is an article.
  QCOMPARE(offered, (QStringList{"New Article Database...", "Open Article Database...", "Save Article Database",
                                 "New Stage\tCtrl+Alt+N", "Delete Stage\tAlt+Del (off)", "New Article\tCtrl+N",
                                 "Delete Article\tDel", "Rename\tF2", "Delete Selected", "&Find...\tCtrl+F",
                                 "Database Property...\tAlt+Enter"}));
  // The chosen command ran once: one new stage at the top level.
  QCOMPARE(rig.tree()->topLevelItemCount(), 4);
}

void ArticleTreeViewTest::paneKeysWinOverTheMainWindow() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  // The main window binds Ctrl+N to its own New.
  int frameNews = 0;
  rig.frame.onCommand(res::ID_FILE_NEW, [&frameNews] { ++frameNews; });
  QAction* frameNew = rig.frame.commandAction(res::ID_FILE_NEW);
  // The pane and the main window now both claim Ctrl+N. Qt runs neither of two equal shortcuts
  // that are active together, so the pane has to take the key for itself while the focus is in its
  // tree.
  frameNew->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
  rig.frame.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&rig.frame));
  const articletest::Tree tree = rig.tree();
  tree->setFocus();
  library.select("Templates");

  QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(frameNews, 0);
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("NewArticle"));
  QCOMPARE(articletest::openArticleDocuments().size(), std::size_t(1));

  // Del inside an open label editor edits the label; it deletes no article.
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F2);
  QLineEdit* editor = rig.labelEditor();
  QVERIFY(editor != nullptr);
  ScriptedMessages messages;
  // Home puts the cursor in front and drops the selection that the editor starts with. Delete then
  // removes one letter, "N", and "ewArticle" remains; with the whole name selected the label would
  // be empty.
  QTest::keyClick(editor, Qt::Key_Home);
  QTest::keyClick(editor, Qt::Key_Delete);
  // A deletion would have asked its question first, so an empty list shows that the key never
  // reached that command.
  QVERIFY(messages.texts().isEmpty());
  QCOMPARE(editor->text(), QStringLiteral("ewArticle"));
  rig.finishEdit(QStringLiteral("Keyed"), Qt::Key_Return);
  tree->setFocus();

  messages.answer(QMessageBox::Yes);
  QTest::keyClick(tree, Qt::Key_Delete);
  QVERIFY(rig.item("Keyed") == nullptr);
  QTest::keyClick(tree, Qt::Key_Return, Qt::AltModifier);
  QTest::keyClick(tree, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
  // The first message is the question of the deletion and is skipped. The two that follow come
  // from Alt with Return and Alt with the keypad's Enter, which Qt treats as different keys.
  QCOMPARE(messages.texts().mid(1), (QStringList{text(library.path.string()), text(library.path.string())}));
  QCOMPARE(frameNews, 0);

  // A key the label editor has no use for still runs the pane's command: Ctrl+N commits the
  // label being edited and adds an article beside it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // closed editors go
  library.select("Lambdas");
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F2);
  QVERIFY(rig.labelEditor() != nullptr);
  rig.labelEditor()->setText(QStringLiteral("Closures"));
  // A line edit has no use for Ctrl+N and lets it pass. The command then ends the edit, which
  // stores "Closures" for node 3, before it adds the new article under the same stage.
  QTest::keyClick(rig.labelEditor(), Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(frameNews, 0);
  QCOMPARE(articletest::storedName(library.path, 3), std::optional<std::string>("Closures"));
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("NewArticle"));
  QCOMPARE(tree->currentItem()->parent(), rig.item("Cpp"));
}

void ArticleTreeViewTest::screenshot() {
  OpenLibrary library;
  PaneRig& rig = library.rig;
  rig.item("Old")->setExpanded(true);
  rig.item("Net")->setExpanded(true);
  library.select("Macros");
  rig.findText = QStringLiteral("a");
  // The search fills the result list, so the picture shows rows there beside the expanded tree.
  rig.run(res::ID_ARTICLE_FIND);
  rig.frame.resize(760, 520);
  QCoreApplication::processEvents();
  // A picture of the pane for a person to look at, kept in the test's scratch folder.
  const QString path = QString::fromStdString((qvtest::freshFolder("screenshot") / "articletree-pane.png").string());
  // The test asks just that the picture can be drawn and saved; it is not compared with another.
  // grab renders the window even if it is not on screen.
  QVERIFY(rig.frame.grab().save(path));
}

// The test class exists in this source file alone, so the program that runs the tests gets it as a
// plain QObject from here. Since the class carries Q_OBJECT in a source file, the .moc include at
// the end is needed for its slots to be found.
std::unique_ptr<QObject> articletest::makeArticleTreeViewTest() { return std::make_unique<ArticleTreeViewTest>(); }

#include "CArticleTreeView_test.moc"

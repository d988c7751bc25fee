// Creating, opening and closing database files, their schemas, their text encoding and
// locks held elsewhere, checked against the sqlite3 tool. The transaction bracket, which
// both back ends share, is in server/SharedTreeBehaviour_test.cpp.

#include "platform/SqliteConnection.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using dbtest::articleTree;
using dbtest::runSqliteTool;

// The tool prints one statement per line, so the text must match to the letter. SQLite adds
// sqlite_sequence itself when the first AUTOINCREMENT table is made, which is why it follows
// tree_table and appears once although content_table uses AUTOINCREMENT too.
const char kArticleSchema[] =
    "CREATE TABLE tree_table (id integer PRIMARY KEY AUTOINCREMENT, parent_id integer DEFAULT 0, type integer "
    "DEFAULT 0, name char(512))\n"
    "CREATE TABLE sqlite_sequence(name,seq)\n"
    "CREATE TABLE content_table (id integer PRIMARY KEY AUTOINCREMENT, node_id integer, html_text text, rich_text "
    "text, code text, language char(16))\n"
    "CREATE INDEX i1 ON tree_table(parent_id)\n"
    "CREATE INDEX i2 ON tree_table(id, type)\n"
    "CREATE INDEX i3 ON content_table(node_id)\n";
const char kBookSchema[] =
    "CREATE TABLE tree_table (id integer PRIMARY KEY AUTOINCREMENT, parent_id integer DEFAULT 0, type integer "
    "DEFAULT 0, path_name char(512))\n"
    "CREATE TABLE sqlite_sequence(name,seq)\n"
    "CREATE INDEX i1 ON tree_table(parent_id)\n"
    "CREATE INDEX i2 ON tree_table(id, type)\n"
    "CREATE INDEX i3 ON tree_table(path_name)\n";
// Rowid order is the order of creation here, so a changed order of the CREATE statements fails the
// comparison as well.
const char kSchemaQuery[] = "SELECT sql FROM sqlite_master ORDER BY rowid;";

TEST(Sqlite3Create, MakesUtf16leFilesWithExactlyTheSchemas) {
  auto folder = qvtest::freshFolder();
  auto articles = dbtest::newArticleDatabase(folder / "a.adb");
  auto books = dbtest::newBookDatabase(folder / "b.bdb");
  ASSERT_TRUE(articles && books);
  articles->Close();
  books->Close();
  EXPECT_EQ(runSqliteTool(folder / "a.adb", kSchemaQuery), kArticleSchema);
  EXPECT_EQ(runSqliteTool(folder / "b.bdb", kSchemaQuery), kBookSchema);
  EXPECT_EQ(runSqliteTool(folder / "a.adb", "PRAGMA encoding;"), "UTF-16le\n");
  EXPECT_EQ(runSqliteTool(folder / "b.bdb", "PRAGMA encoding;"), "UTF-16le\n");
}

TEST(Sqlite3Create, ReplacesAnExistingDatabaseByAnEmptyOne) {
  auto file = qvtest::freshFolder() / "a.adb";
  auto db = dbtest::newArticleDatabase(file);
  ASSERT_TRUE(db);
  // Gives the old file a row, so that the empty tree at the end proves a replacement and not just
  // a reopened file.
  ASSERT_NE(db->AddArticleStage(0, "old"), 0);
  CSqlite3Connect again;
  // The first connection is still open while the second one replaces the database.
  ASSERT_TRUE(again.Create(file.string(), {}, {}, {}));
  // Create alone leaves no schema at all; the tables come only with CreateArticleTables.
  EXPECT_EQ(runSqliteTool(file, kSchemaQuery), "");
  EXPECT_TRUE(again.CreateArticleTables());
  EXPECT_TRUE(articleTree(again).empty());
}

TEST(Sqlite3Create, FailsWhereNoFileCanBeAndLeavesTheObjectClosed) {
  auto folder = qvtest::freshFolder();
  fs::create_directory(folder / "folder.adb");
  dbtest::writeFile(folder / "plain.txt", "a file");
  const fs::path failing[] = {fs::path(),                       // no name at all
                              folder / "folder.adb",            // a directory where the file should be
                              folder / "missing" / "a.adb",     // a folder that does not exist
                              folder / "plain.txt" / "a.adb"};  // a file where a folder should be
  for (const auto& path : failing) {
    CSqlite3Connect db;
    EXPECT_FALSE(db.Create(path.string(), {}, {}, {})) << path;
    // After a failed Create the object has no connection to work on, so later calls must give
    // their failure results: false, or 0 for an id.
    EXPECT_FALSE(db.CreateArticleTables()) << path;
    EXPECT_EQ(db.AddArticleStage(0, "x"), 0) << path;
    EXPECT_TRUE(db.Close()) << path;  // closed, but a connection was asked for
  }
  // The failed attempts must also leave what was in the way as it was, and must not make the
  // missing folder.
  EXPECT_TRUE(fs::is_directory(folder / "folder.adb"));
  EXPECT_EQ(dbtest::readFile(folder / "plain.txt"), "a file");
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST(Sqlite3Create, ReconnectingClosesTheEarlierFile) {
  auto folder = qvtest::freshFolder();
  auto db = dbtest::newArticleDatabase(folder / "first.adb");
  ASSERT_TRUE(db);
  // Called without a Close in between: the same object moves from the first file to the second.
  ASSERT_TRUE(db->Create((folder / "second.adb").string(), {}, {}, {}));
  ASSERT_TRUE(db->CreateArticleTables());
  ASSERT_NE(db->AddArticle(0, "in second"), 0);
  // The row added after the switch is missing here and present in the second file, so no statement
  // went to the earlier connection.
  EXPECT_EQ(runSqliteTool(folder / "first.adb", "SELECT COUNT(*) FROM tree_table;"), "0\n");
  EXPECT_EQ(runSqliteTool(folder / "second.adb", "SELECT name FROM tree_table;"), "in second\n");
}

TEST(Sqlite3Open, AMissingFileOrAFolderDoesNotOpenAndNothingIsCreated) {
  auto folder = qvtest::freshFolder();
  CSqlite3Connect db;
  EXPECT_FALSE(db.Open((folder / "absent.adb").string(), {}, {}, {}));
  // SQLite can create a missing file on opening, so the test checks the disk and not only the
  // answer.
  EXPECT_FALSE(fs::exists(folder / "absent.adb"));
  EXPECT_FALSE(db.Open((folder / "no" / "absent.adb").string(), {}, {}, {}));
  EXPECT_FALSE(db.Open(folder.string(), {}, {}, {}));
  std::vector<ArticleNodeRecord> nodes;
  EXPECT_FALSE(db.LoadArticleTree(nodes));
}

TEST(Sqlite3Open, AnyFileOpensAndTheFirstStatementFails) {
  auto folder = qvtest::freshFolder();
  dbtest::writeFile(folder / "notes.adb", std::string(2048, 'x'));
  CSqlite3Connect db;
  // SQLite does not read the file's header until a statement needs it, so opening 2048 bytes of
  // 'x' succeeds and the first load is what fails.
  ASSERT_TRUE(db.Open((folder / "notes.adb").string(), {}, {}, {}));
  std::vector<ArticleNodeRecord> nodes;
  EXPECT_FALSE(db.LoadArticleTree(nodes));
  EXPECT_EQ(db.AddArticle(0, "x"), 0);
  // The query cannot run on this file and the answer is still true, so true alone does not prove
  // that a node has no children.
  EXPECT_TRUE(db.HasNoChildren(0));
  EXPECT_EQ(dbtest::readFile(folder / "notes.adb"), std::string(2048, 'x'));  // not touched

  // A database without the tables fails the same way.
  runSqliteTool(folder / "empty.adb", "CREATE TABLE other (x);");
  ASSERT_TRUE(db.Open((folder / "empty.adb").string(), {}, {}, {}));
  EXPECT_FALSE(db.LoadArticleTree(nodes));
  EXPECT_FALSE(db.RenameArticleNode(1, "x"));
  // Neither failed load put anything into the vector.
  EXPECT_TRUE(nodes.empty());
}

TEST(Sqlite3Close, AnswersFalseOnlyWhenNeverConnected) {
  CSqlite3Connect db;
  EXPECT_FALSE(db.Close());
  auto file = qvtest::freshFolder() / "a.adb";
  ASSERT_TRUE(db.Create(file.string(), {}, {}, {}));
  EXPECT_TRUE(db.Close());
  // A second Close still answers true: the result tells whether a connection was ever asked for,
  // not whether one was open just now.
  EXPECT_TRUE(db.Close());
  EXPECT_FALSE(db.CreateArticleTables());
  // A closed object can be used again, and the file it made before is still there to open.
  EXPECT_TRUE(db.Open(file.string(), {}, {}, {}));
}

TEST(Sqlite3Schema, TablesCannotBeCreatedTwice) {
  auto file = qvtest::freshFolder() / "b.bdb";
  auto db = dbtest::newBookDatabase(file);
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->CreateArticleTables());  // tree_table exists
  EXPECT_FALSE(db->CreateBookTables());
  // The failed attempt at the article tables must leave nothing behind, such as a content_table in
  // a book database.
  EXPECT_EQ(runSqliteTool(file, kSchemaQuery), kBookSchema);
}

// An index name already taken: the book schema needs all its indexes, the article schema
// only its two tables.
TEST(Sqlite3Schema, AFailedIndexFailsOnlyTheBookSchema) {
  auto folder = qvtest::freshFolder();
  for (const char* name : {"a.adb", "b.bdb"}) {
    CSqlite3Connect db;
    ASSERT_TRUE(db.Create((folder / name).string(), {}, {}, {}));
    // Index names are shared by the whole database, not kept per table, so an i3 on an unrelated
    // table blocks the i3 of either schema.
    runSqliteTool(folder / name, "CREATE TABLE other (x); CREATE INDEX i3 ON other(x);");
  }
  CSqlite3Connect articles, books;
  ASSERT_TRUE(articles.Open((folder / "a.adb").string(), {}, {}, {}));
  ASSERT_TRUE(books.Open((folder / "b.bdb").string(), {}, {}, {}));
  // True although i3 could not be made on content_table: the articles work without the index.
  EXPECT_TRUE(articles.CreateArticleTables());
  EXPECT_FALSE(books.CreateBookTables());
  // The failure comes at i3, after i2 was made, and the earlier statements are not rolled back: a
  // false answer can leave part of the book schema in the file.
  EXPECT_NE(runSqliteTool(folder / "b.bdb", kSchemaQuery).find("CREATE INDEX i2"), std::string::npos);
}

TEST(Sqlite3Encoding, AUtf16leFileMadeByTheToolReadsBackItsNames) {
  auto file = qvtest::freshFolder() / "tool.adb";
  runSqliteTool(file,
                "PRAGMA encoding='UTF-16le';"
                "CREATE TABLE tree_table (id integer PRIMARY KEY AUTOINCREMENT, parent_id integer DEFAULT 0, "
                "type integer DEFAULT 0, name char(512));"
                "INSERT INTO tree_table (parent_id, type, name) VALUES (0, 0, 'Grüße aus Köln');"
                "INSERT INTO tree_table (parent_id, type, name) VALUES (1, 1, '日本語の記事 🙂');"
                "INSERT INTO tree_table (parent_id, type, name) VALUES (1, 1, NULL);");
  ASSERT_EQ(runSqliteTool(file, "PRAGMA encoding;"), "UTF-16le\n");
  CSqlite3Connect db;
  ASSERT_TRUE(db.Open(file.string(), {}, {}, {}));
  auto nodes = articleTree(db);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].name, "Grüße aus Köln");
  EXPECT_EQ(nodes[1].name, "日本語の記事 🙂");
  EXPECT_EQ(nodes[1].parent_id, 1);
  EXPECT_EQ(nodes[1].type, NODE_LEAF);
  // The third row holds NULL, which reads back as an empty name and does not fail the load.
  EXPECT_EQ(nodes[2].name, "");
}

TEST(Sqlite3Encoding, AUtf8FileMadeByTheToolOpensToo) {
  auto file = qvtest::freshFolder() / "tool.bdb";
  runSqliteTool(file,
                "CREATE TABLE tree_table (id integer PRIMARY KEY AUTOINCREMENT, parent_id integer DEFAULT 0, "
                "type integer DEFAULT 0, path_name char(512));"
                "INSERT INTO tree_table (type, path_name) VALUES (1, '/bücher/Ελληνικά.pdf');");
  CSqlite3Connect db;
  ASSERT_TRUE(db.Open(file.string(), {}, {}, {}));
  auto nodes = dbtest::bookTree(db);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].path_name, "/bücher/Ελληνικά.pdf");
  EXPECT_NE(db.AddBook(0, "/ещё/книга.djvu"), 0);
  // The tool inserted row 1, so the added book gets id 2. Its name must survive a write to a UTF-8
  // file as well as a read.
  EXPECT_EQ(runSqliteTool(file, "SELECT path_name FROM tree_table WHERE id=2;"), "/ещё/книга.djvu\n");
}

// A write lock held elsewhere, by a connection of this process or by another process:
// every operation gives its failure result after the wait, and nothing changes.
class Sqlite3Locked : public ::testing::TestWithParam<bool> {};

TEST_P(Sqlite3Locked, OperationsFailAndChangeNothing) {
  auto file = qvtest::freshFolder() / "a.adb";
  auto db = dbtest::newArticleDatabase(file);
  ASSERT_TRUE(db);
  int stage = db->AddArticleStage(0, "stage");
  int child = db->AddArticle(stage, "child");
  // Taken before the lock, since the tool could not read the file while it is held.
  std::string before = dbtest::treeDump(file);
  // Several operations below each wait for the lock, so a short limit keeps the test quick.
  db->SetBusyTimeout(std::chrono::milliseconds(50));

  // Both possible holders are declared outside the branches so that the lock outlives them; only
  // the one chosen by the parameter is used.
  platform::SqliteConnection connection;
  std::unique_ptr<dbtest::ToolLockHolder> process;
  if (GetParam()) {
    process = std::make_unique<dbtest::ToolLockHolder>(file);
    ASSERT_TRUE(process->locked());
  } else {
    connection.open(file);
    // EXCLUSIVE rather than a plain BEGIN, which takes no lock until a statement needs one. It
    // keeps out readers too, so the load fails along with the writes.
    ASSERT_EQ(connection.execute("BEGIN EXCLUSIVE;"), 0);
  }
  std::vector<ArticleNodeRecord> nodes;
  EXPECT_FALSE(db->LoadArticleTree(nodes));
  EXPECT_EQ(db->AddArticle(stage, "new"), 0);
  EXPECT_FALSE(db->RenameArticleNode(child, "renamed"));
  // The deletes' outcome is judged by the dump below, which must still show both the stage and its
  // child.
  db->DeleteArticleStage(stage);
  db->DeleteArticleNode(child);
  // The lock must be gone before the dump, or the tool would meet it too. In the other case
  // closing the connection ends its open transaction.
  if (process) process->release();
  connection.close();
  EXPECT_EQ(dbtest::treeDump(file), before);
  EXPECT_NE(db->AddArticle(stage, "after the lock"), 0);  // the object stays usable
}

// The parameter is true for a lock held by another process and false for one held by a second
// connection in this process.
INSTANTIATE_TEST_SUITE_P(HeldBy, Sqlite3Locked, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AnotherProcess" : "AnotherConnection"; });

TEST(Sqlite3LockWait, AStatementWaitsForALockThatIsLetGo) {
  auto file = qvtest::freshFolder() / "a.adb";
  auto db = dbtest::newArticleDatabase(file);
  ASSERT_TRUE(db);
  platform::SqliteConnection other;
  other.open(file);
  // Taken before the thread starts, so the lock is already held when AddArticle is called.
  ASSERT_EQ(other.execute("BEGIN EXCLUSIVE;"), 0);
  // The thread uses the connection by reference while the main thread leaves it alone until the
  // join.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other.execute("ROLLBACK;");
  });
  // EXPECT and not ASSERT: an early return would destroy a thread that is still joinable, which
  // ends the whole process.
  EXPECT_NE(db->AddArticle(0, "waited"), 0);  // the default wait outlasts the lock
  release.join();
}

}  // namespace

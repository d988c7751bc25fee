// The behaviour both back ends owe the panes, run once per back end on a real database:
// a SQLite file, and a database on the test run's MariaDB server.

#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/server/BackEnds.h"

#include <gtest/gtest.h>

using dbtest::articleTree;
using dbtest::bookTree;

namespace {

// Checks one set of database rules against each type listed in BackEnds. The fixture is empty: a
// test body asks its TypeParam for a new article or book database, adds nodes through the
// interface, then reads the tree back and compares it with the ids the add calls returned. Parent
// id 0 stands for the top level throughout. The content tests go through files instead, writing
// inputs to a fresh folder, saving, loading to other paths and comparing bytes.
template <typename BackEnd>
class SharedBehaviour : public ::testing::Test {};

using BackEnds = ::testing::Types<dbtest::SqliteBackEnd, dbtest::MySQLBackEnd>;
// Has to stand after the fixture template and before the first TYPED_TEST. A type added to
// BackEnds runs every test below, so it must offer newArticleDatabase() and newBookDatabase().
TYPED_TEST_SUITE(SharedBehaviour, BackEnds);

// Texts that a careless statement would cut, break or misquote.
const std::string kHostileNames[] = {
    "it's",
    "say \"hi\"",
    "back\\slash\\",
    "back`quote`",
    "'; DROP TABLE tree_table; --",
    std::string("zero\0byte", 9),
    "four-byte \xF0\x9F\x93\x9A and \xF0\x9D\x84\x9E",
    "line\nbreak\ttab",
    "\\'\\\"%_",
    "",
};

// Sends each hostile text through both the insert and the rename statements, for articles and
// books alike, and compares what the tree loads return.
TYPED_TEST(SharedBehaviour, NamesAndPathsAreStoredExactlyAsGiven) {
  auto articles = TypeParam::newArticleDatabase();
  auto books = TypeParam::newBookDatabase();
  // ASSERT leaves the test here on failure, since the lines below dereference both handles.
  ASSERT_TRUE(articles && books);
  // The databases are shared by all rounds, so rows of earlier names remain and the checks below
  // pick out their nodes by id.
  for (const std::string& name : kHostileNames) {
    SCOPED_TRACE(name);
    const int stage = articles->AddArticleStage(0, name);
    const int article = articles->AddArticle(stage, name);
    const int bookStage = books->AddBookStage(0, name);
    const int book = books->AddBook(bookStage, "/tmp/" + name);
    ASSERT_NE(stage, 0);
    ASSERT_NE(article, 0);
    ASSERT_NE(book, 0);
    // The added suffix shows that the rename took effect: "it's" is inserted, "it's!" must come
    // back. The article's stage is not renamed and must keep the bare name.
    ASSERT_TRUE(articles->RenameArticleNode(article, name + "!"));
    ASSERT_TRUE(books->RenameBookStage(bookStage, name + "?"));
    bool sawArticle = false, sawBook = false;
    // Expectations inside a loop pass when no node matches, so the flags record that the article
    // and the book were really met.
    for (const ArticleNodeRecord& node : articleTree(*articles)) {
      if (node.id == stage) {
        EXPECT_EQ(node.name, name);
      }
      if (node.id == article) {
        sawArticle = true;
        EXPECT_EQ(node.name, name + "!");
        EXPECT_EQ(node.parent_id, stage);
        EXPECT_EQ(node.type, NODE_LEAF);
      }
    }
    for (const BookNodeRecord& node : bookTree(*books)) {
      if (node.id == bookStage) {
        EXPECT_EQ(node.path_name, name + "?");
      }
      if (node.id == book) {
        sawBook = true;
        EXPECT_EQ(node.path_name, "/tmp/" + name);
      }
    }
    EXPECT_TRUE(sawArticle);
    EXPECT_TRUE(sawBook);
  }
}

TYPED_TEST(SharedBehaviour, LoadingAppendsToTheRecordsAlreadyThere) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  // Two default records stand in for earlier contents. Loading the empty table leaves 2; after two
  // rows are added, the next load makes 4, with the new ones at indexes 2 and 3, stage first.
  std::vector<ArticleNodeRecord> nodes(2);
  ASSERT_TRUE(db->LoadArticleTree(nodes));  // an empty table loads
  EXPECT_EQ(nodes.size(), 2u);
  const int stage = db->AddArticleStage(0, "a");
  db->AddArticle(stage, "b");
  ASSERT_TRUE(db->LoadArticleTree(nodes));
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[2].name, "a");
  EXPECT_EQ(nodes[3].parent_id, stage);
}

// Builds top > stage > (child, article), with grandchild under child. Removing stage must hand
// child and article to top, while grandchild stays under child, leaving four of the five nodes.
TYPED_TEST(SharedBehaviour, DeletingAStageMovesOnlyItsDirectChildrenUp) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  const int top = db->AddArticleStage(0, "top");
  const int stage = db->AddArticleStage(top, "stage");
  const int child = db->AddArticleStage(stage, "child");
  const int article = db->AddArticle(stage, "article");
  const int grandchild = db->AddArticle(child, "grandchild");

  db->DeleteArticleStage(article);  // an article's id: nothing changes
  EXPECT_EQ(articleTree(*db).size(), 5u);

  db->DeleteArticleNode(stage);
  for (const ArticleNodeRecord& node : articleTree(*db)) {
    EXPECT_NE(node.id, stage);
    if (node.id == child || node.id == article) {
      EXPECT_EQ(node.parent_id, top);
    }
    if (node.id == grandchild) {
      EXPECT_EQ(node.parent_id, child);
    }
  }
  EXPECT_EQ(articleTree(*db).size(), 4u);
}

TYPED_TEST(SharedBehaviour, BookDeletionIgnoresTheTypeAndRenamingTouchesStagesOnly) {
  auto db = TypeParam::newBookDatabase();
  ASSERT_TRUE(db);
  const int stage = db->AddBookStage(0, "stage");
  const int book = db->AddBook(stage, "/tmp/b.pdf");
  const int other = db->AddBook(0, "/tmp/c.pdf");
  EXPECT_TRUE(db->RenameBookStage(book, "renamed"));  // a book keeps its path
  EXPECT_TRUE(db->RenameBookStage(9999, "nobody"));   // no row: still true
  db->DeleteBookStage(other);                         // a book id deletes the book
  db->DeleteBookNode(9999);                           // no row: nothing happens
  auto nodes = bookTree(*db);
  // Three nodes were added and only "other" was deleted, so the stage and its book remain.
  ASSERT_EQ(nodes.size(), 2u);
  for (const BookNodeRecord& node : nodes) {
    if (node.id == book) {
      EXPECT_EQ(node.path_name, "/tmp/b.pdf");
    }
  }
  // The book hung under this stage, so it must survive and move up to parent 0.
  db->DeleteBookNode(stage);
  nodes = bookTree(*db);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].parent_id, 0);
}

TYPED_TEST(SharedBehaviour, HasNoChildren) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  const int stage = db->AddArticleStage(0, "stage");
  const int article = db->AddArticle(stage, "article");
  EXPECT_FALSE(db->HasNoChildren(stage));
  EXPECT_TRUE(db->HasNoChildren(article));
  // An id that no row has counts as childless, not as an error.
  EXPECT_TRUE(db->HasNoChildren(12345));
  EXPECT_FALSE(db->HasNoChildren(0));  // the top level holds the stage
}

TYPED_TEST(SharedBehaviour, AddBooksAddsTheBatchInOrder) {
  auto db = TypeParam::newBookDatabase();
  ASSERT_TRUE(db);
  // The -1 already there shows that ids are appended: 1 + 3 gives 4, and the batch's ids start at
  // index 1.
  std::vector<int> ids{-1};
  ASSERT_TRUE(db->AddBooks(0, {"/a", "/b'", "/c\\"}, ids));
  ASSERT_EQ(ids.size(), 4u);
  auto nodes = bookTree(*db);
  ASSERT_EQ(nodes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(ids[i + 1], 0);
  // Rising ids show that the rows were inserted in the order of the given paths.
  EXPECT_LT(ids[1], ids[2]);
  EXPECT_LT(ids[2], ids[3]);
}

TYPED_TEST(SharedBehaviour, ContentIsStoredAndLoadedByteForByte) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  const auto folder = qvtest::freshFolder();
  const int article = db->AddArticle(0, "a");
  struct Case {
    std::string html, rich, code, language;
  } cases[] = {
      {"<p>caf\xC3\xA9</p>", "{\\rtf1 'x'}", std::string("a\0b\0\0c", 6), "C++"},
      {"", "", "", ""},  // empty files stay empty values, and load as empty files
      {std::string("\0", 1), "\xF0\x9F\x93\x9A`\\'\"", std::string(1000, '\xFF'), "Python"},
  };
  // Every case reuses the same article and the same output files. The empty case follows a full
  // one, so bytes left over in the row or in an output file would show up.
  for (const Case& c : cases) {
    dbtest::writeFile(folder / "in.html", c.html);
    dbtest::writeFile(folder / "in.rtf", c.rich);
    dbtest::writeFile(folder / "in.code", c.code);
    ASSERT_TRUE(db->SaveArticleContent(article, "title", folder / "in.html", folder / "in.rtf", folder / "in.code",
                                       c.language));
    // A non-empty start value proves that the load assigns the language even when the stored one
    // is empty.
    std::string language = "stale";
    ASSERT_TRUE(db->LoadArticleContent(article, "title", folder / "out.html", folder / "out.rtf", folder / "out.code",
                                       language));
    EXPECT_EQ(dbtest::readFile(folder / "out.html"), c.html);
    EXPECT_EQ(dbtest::readFile(folder / "out.rtf"), c.rich);
    EXPECT_EQ(dbtest::readFile(folder / "out.code"), c.code);
    EXPECT_EQ(language, c.language);
  }
}

// Runs the failures in sequence on one article: a load before any save, saves with bad inputs, a
// load with a bad output path, and a load after deletion.
TYPED_TEST(SharedBehaviour, ContentFailuresLeaveTheStoredRowAndTheOutputs) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  const auto folder = qvtest::freshFolder();
  const int article = db->AddArticle(0, "a");
  std::string language = "kept";
  // No row yet: false, outputs and language untouched.
  EXPECT_FALSE(db->LoadArticleContent(article, {}, folder / "o1", folder / "o2", folder / "o3", language));
  EXPECT_EQ(language, "kept");
  EXPECT_FALSE(std::filesystem::exists(folder / "o1"));

  dbtest::writeFile(folder / "a", "A");
  dbtest::writeFile(folder / "b", "B");
  dbtest::writeFile(folder / "c", "C");
  ASSERT_TRUE(db->SaveArticleContent(article, {}, folder / "a", folder / "b", folder / "c", "lang"));
  // A missing input or a folder in its place: false, the row as it was.
  EXPECT_FALSE(db->SaveArticleContent(article, {}, folder / "a", folder / "missing", folder / "c", "other"));
  // The folder itself is passed as the rich text path: it exists but cannot be read as a file.
  EXPECT_FALSE(db->SaveArticleContent(article, {}, folder / "a", folder, folder / "c", "other"));
  // An output that cannot be created: false, the language already set.
  EXPECT_FALSE(db->LoadArticleContent(article, {}, folder / "o1", folder / "no" / "such", folder / "o3", language));
  // Reading "lang" and not "other" also shows that the two failed saves left the stored row alone.
  EXPECT_EQ(language, "lang");
  // Outputs are written in order: the first is complete before the second fails, and the third is
  // never created.
  EXPECT_EQ(dbtest::readFile(folder / "o1"), "A");
  EXPECT_FALSE(std::filesystem::exists(folder / "o3"));

  // Deleting the article takes its content along.
  db->DeleteArticle(article);
  EXPECT_FALSE(db->LoadArticleContent(article, {}, folder / "o1", folder / "o2", folder / "o3", language));
}

TYPED_TEST(SharedBehaviour, WorkBetweenTheBracketsIsKept) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  db->BeginTransaction();
  // The id returned inside the open transaction must already be usable as a parent for the next
  // insert.
  const int stage = db->AddArticleStage(0, "a");
  db->AddArticle(stage, "b");
  db->CommitTransaction();
  EXPECT_EQ(articleTree(*db).size(), 2u);
}

}  // namespace

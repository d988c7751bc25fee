// Tree operations of the file back end that only its files show: names as the sqlite3 tool
// reads them, and faults made with the tool (refusing triggers, rows made elsewhere, ids
// beyond the interface's range). What both back ends share is in
// server/SharedTreeBehaviour_test.cpp.

#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using dbtest::articleTree;
using dbtest::runSqliteTool;
using dbtest::treeDump;

// A fresh database of one kind per test case.
class TreeTest : public ::testing::Test {
 protected:
  void make(std::unique_ptr<CSqlite3Connect> (*newDatabase)(const std::filesystem::path&), const char* name) {
    m_file = qvtest::freshFolder() / name;
    m_db = newDatabase(m_file);
    ASSERT_TRUE(m_db);
  }
  std::filesystem::path m_file;
  std::unique_ptr<CSqlite3Connect> m_db;
};

class Sqlite3ArticleTree : public TreeTest {
 protected:
  void SetUp() override { make(dbtest::newArticleDatabase, "tree.adb"); }
};

class Sqlite3BookTree : public TreeTest {
 protected:
  void SetUp() override { make(dbtest::newBookDatabase, "tree.bdb"); }
};

const char* const kAwkwardNames[] = {
    "it's",
    "say \"hi\"",
    "C:\\books\\a.pdf",
    "100% done %1% %s",
    "Grüße 日本語 🙂",
    "",
    "x'); DROP TABLE tree_table; --",
    "line\nbreak\ttab",
};

TEST_F(Sqlite3ArticleTree, NamesAreStoredExactlyAsGivenAndReadByTheTool) {
  for (const char* name : kAwkwardNames) {
    int stage = m_db->AddArticleStage(0, "placeholder");
    int article = m_db->AddArticle(stage, name);
    ASSERT_NE(article, 0) << name;
    EXPECT_TRUE(m_db->RenameArticleNode(stage, name));
  }
  auto nodes = articleTree(*m_db);
  ASSERT_EQ(nodes.size(), 2 * std::size(kAwkwardNames));
  for (size_t i = 0; i < std::size(kAwkwardNames); ++i) {
    EXPECT_EQ(nodes[2 * i].name, kAwkwardNames[i]);
    EXPECT_EQ(nodes[2 * i + 1].name, kAwkwardNames[i]);
  }
  // The tool reads the same texts, so files move both ways.
  std::string viaTool =
      runSqliteTool(m_file, "SELECT group_concat(name, char(31)) FROM tree_table GROUP BY (id+1)/2 ORDER BY min(id);");
  std::string expectedTool;
  for (const char* name : kAwkwardNames) expectedTool += std::string(name) + "\x1f" + name + "\n";
  EXPECT_EQ(viaTool, expectedTool);
}

TEST_F(Sqlite3BookTree, ABookThatCannotBeAddedGivesZeroAndTheBatchGoesOn) {
  runSqliteTool(m_file,
                "CREATE TRIGGER t BEFORE INSERT ON tree_table WHEN NEW.path_name = '/bad.pdf' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  std::vector<int> ids;
  EXPECT_TRUE(m_db->AddBooks(0, {"/a.pdf", "/bad.pdf", "/c.pdf"}, ids));
  EXPECT_EQ(ids, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(treeDump(m_file, "path_name"), "1|0|1|/a.pdf\n2|0|1|/c.pdf\n");
}

TEST_F(Sqlite3BookTree, ABatchThatIsNotStoredAnswersNoIds) {
  m_db->SetBusyTimeout(std::chrono::milliseconds(50));
  std::vector<int> ids{7};
  {
    // A reader elsewhere keeps the commit from taking place: the batch is rolled back.
    dbtest::ToolLockHolder reader(m_file, dbtest::ToolLockHolder::Kind::Reading);
    ASSERT_TRUE(reader.locked());
    EXPECT_FALSE(m_db->AddBooks(0, {"/a.pdf", "/b.pdf"}, ids));
  }
  EXPECT_EQ(ids, std::vector<int>{7});
  EXPECT_EQ(treeDump(m_file, "path_name"), "");
  // The ids the batch was given are free again and handed out anew.
  EXPECT_EQ(m_db->AddBook(0, "/c.pdf"), 1);
}

// A stage is deleted with its children moved up, or not at all. The failures are made by
// triggers the tool installs: an aborting one gives a failed outcome, one that names a
// missing table makes the statement itself fail.
struct StageDeletionFault {
  const char* name;
  const char* trigger;
};

void PrintTo(const StageDeletionFault& fault, std::ostream* out) { *out << fault.name; }

class Sqlite3StageDeletionFailure : public ::testing::TestWithParam<std::tuple<StageDeletionFault, bool>> {};

TEST_P(Sqlite3StageDeletionFailure, LeavesTheDatabaseAsItWas) {
  auto [fault, insideBatch] = GetParam();
  auto file = qvtest::freshFolder() / "tree.adb";
  auto db = dbtest::newArticleDatabase(file);
  ASSERT_TRUE(db);
  db->AddArticleStage(0, "s1");
  db->AddArticleStage(1, "s2");
  db->AddArticle(2, "a3");
  db->AddArticle(2, "a4");
  runSqliteTool(file, fault.trigger);
  std::string before = treeDump(file);

  if (insideBatch) db->BeginTransaction();
  db->DeleteArticleNode(2);
  int added = insideBatch ? db->AddArticle(1, "same batch") : 0;
  if (insideBatch) db->CommitTransaction();

  std::string expected = before + (insideBatch ? std::to_string(added) + "|1|1|same batch\n" : "");
  EXPECT_EQ(treeDump(file), expected);
  EXPECT_FALSE(db->HasNoChildren(2));
}

const StageDeletionFault kStageDeletionFaults[] = {
    {"MoveAborted", "CREATE TRIGGER t BEFORE UPDATE ON tree_table BEGIN SELECT RAISE(ABORT, 'no'); END;"},
    {"MoveFails", "CREATE TRIGGER t BEFORE UPDATE ON tree_table BEGIN INSERT INTO missing VALUES (1); END;"},
    {"DeleteAbortedAfterTheMove", "CREATE TRIGGER t BEFORE DELETE ON tree_table BEGIN SELECT RAISE(ABORT, 'no'); END;"},
    {"DeleteFailsAfterTheMove", "CREATE TRIGGER t BEFORE DELETE ON tree_table BEGIN SELECT RAISE(FAIL, 'no'); END;"},
};

INSTANTIATE_TEST_SUITE_P(Faults, Sqlite3StageDeletionFailure,
                         ::testing::Combine(::testing::ValuesIn(kStageDeletionFaults), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "InsideABatch" : "OnItsOwn");
                         });

// A single-node deletion answers whether it was stored: false when a statement was
// refused, and then the file holds what it held; true when it ran, also for an id that
// names nothing (there was nothing to delete).
TEST(Sqlite3SingleDeletion, AnswersWhetherTheDeletionWasStored) {
  const char* const kRefuseDeletes =
      "CREATE TRIGGER t BEFORE DELETE ON tree_table BEGIN SELECT RAISE(ABORT, 'no'); END;";
  const char* const kRefuseContentDeletes =
      "CREATE TRIGGER t BEFORE DELETE ON content_table BEGIN SELECT RAISE(ABORT, 'no'); END;";
  const struct {
    const char* what;
    bool articles;
    bool (CDatabaseLayer::*erase)(int);
    int id;
    const char* trigger;
    bool stored;
  } cases[] = {
      {"DeleteArticle", true, &CDatabaseLayer::DeleteArticle, 3, nullptr, true},
      {"DeleteArticle refused", true, &CDatabaseLayer::DeleteArticle, 3, kRefuseDeletes, false},
      {"DeleteArticle, its content refused", true, &CDatabaseLayer::DeleteArticle, 3, kRefuseContentDeletes, false},
      {"DeleteArticleStage", true, &CDatabaseLayer::DeleteArticleStage, 2, nullptr, true},
      {"DeleteArticleStage refused", true, &CDatabaseLayer::DeleteArticleStage, 2, kRefuseDeletes, false},
      {"DeleteArticleNode of an article refused", true, &CDatabaseLayer::DeleteArticleNode, 3, kRefuseDeletes, false},
      {"DeleteArticleNode of a stage refused", true, &CDatabaseLayer::DeleteArticleNode, 2, kRefuseDeletes, false},
      {"DeleteArticleNode of no node", true, &CDatabaseLayer::DeleteArticleNode, 99, kRefuseDeletes, true},
      {"DeleteBook", false, &CDatabaseLayer::DeleteBook, 3, nullptr, true},
      {"DeleteBook refused", false, &CDatabaseLayer::DeleteBook, 3, kRefuseDeletes, false},
      {"DeleteBookStage refused", false, &CDatabaseLayer::DeleteBookStage, 2, kRefuseDeletes, false},
      {"DeleteBookNode of a book refused", false, &CDatabaseLayer::DeleteBookNode, 3, kRefuseDeletes, false},
      {"DeleteBookNode of a stage refused", false, &CDatabaseLayer::DeleteBookNode, 2, kRefuseDeletes, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = qvtest::freshFolder() / (c.articles ? "tree.adb" : "tree.bdb");
    auto db = c.articles ? dbtest::newArticleDatabase(file) : dbtest::newBookDatabase(file);
    ASSERT_TRUE(db);
    const std::string column = c.articles ? "name" : "path_name";
    runSqliteTool(file, "INSERT INTO tree_table (id, parent_id, type, " + column +
                            ") VALUES (1, 0, 0, 'top'), (2, 1, 0, 'stage'), (3, 2, 1, 'leaf');");
    if (c.articles) runSqliteTool(file, "INSERT INTO content_table (node_id, html_text) VALUES (3, 'a');");
    if (c.trigger) runSqliteTool(file, c.trigger);
    const std::string before = treeDump(file, column);

    EXPECT_EQ(((*db).*c.erase)(c.id), c.stored);
    const bool deletedSomething = c.stored && c.id != 99;
    EXPECT_EQ(treeDump(file, column) != before, deletedSomething);
    if (!c.stored && c.articles) {
      EXPECT_EQ(runSqliteTool(file, "SELECT node_id FROM content_table;"), "3\n");
    }
  }
}

// A subtree deleted in one go: the listed nodes (and an article's content) go as one unit,
// and a child stored below them but not listed (added elsewhere) ends under the root's
// parent, as deleting node by node would leave it.
TEST(Sqlite3SubtreeDeletion, DeletesTheListedNodesAsOneUnit) {
  const char* const rows =
      "(1, 0, 0, 'top'), (2, 1, 0, 'root'), (3, 2, 1, 'a'), (4, 2, 0, 'inner'), (5, 4, 1, 'b'),"
      " (6, 4, 1, 'unlisted'), (7, 1, 1, 'beside')";
  const std::vector<int> subtree{2, 3, 4, 5};
  const struct {
    const char* what;
    bool articles;
    const char* trigger;
    bool deleted;
  } cases[] = {
      {"articles", true, nullptr, true},
      {"books", false, nullptr, true},
      {"articles, one row refused", true,
       "CREATE TRIGGER t BEFORE DELETE ON tree_table WHEN OLD.id = 5 BEGIN SELECT RAISE(ABORT, 'no'); END;", false},
      {"books, one row refused", false,
       "CREATE TRIGGER t BEFORE DELETE ON tree_table WHEN OLD.id = 5 BEGIN SELECT RAISE(ABORT, 'no'); END;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = qvtest::freshFolder() / (c.articles ? "tree.adb" : "tree.bdb");
    auto db = c.articles ? dbtest::newArticleDatabase(file) : dbtest::newBookDatabase(file);
    ASSERT_TRUE(db);
    const std::string column = c.articles ? "name" : "path_name";
    runSqliteTool(file, "INSERT INTO tree_table (id, parent_id, type, " + column + ") VALUES " + rows + ";");
    if (c.articles)
      runSqliteTool(file, "INSERT INTO content_table (node_id, html_text) VALUES (3, 'a'), (5, 'b'), (7, 'c');");
    if (c.trigger) runSqliteTool(file, c.trigger);
    const std::string before = treeDump(file, column);
    std::size_t reported = 0;
    const auto progress = [&reported](std::size_t deleted) { reported = deleted; };
    const bool done = c.articles ? db->DeleteArticleNodes(subtree, progress) : db->DeleteBookNodes(subtree, progress);
    EXPECT_EQ(done, c.deleted);
    if (!c.deleted) {
      EXPECT_EQ(treeDump(file, column), before);
      if (c.articles) {
        EXPECT_EQ(runSqliteTool(file, "SELECT node_id FROM content_table;"), "3\n5\n7\n");
      }
      continue;
    }
    EXPECT_EQ(reported, subtree.size());
    EXPECT_EQ(treeDump(file, column), "1|0|0|top\n6|1|1|unlisted\n7|1|1|beside\n");
    if (c.articles) {
      EXPECT_EQ(runSqliteTool(file, "SELECT node_id FROM content_table;"), "7\n");
    }
  }
}

// Rows made elsewhere whose parent links loop or name id 0: loading ends, deleting a stage
// that is its own parent sends its children to the top instead of under a deleted node.
TEST_F(Sqlite3ArticleTree, LoopingParentLinksNeitherHangNorOrphanChildren) {
  runSqliteTool(m_file,
                "INSERT INTO tree_table (id, parent_id, type, name) VALUES"
                " (0, 0, 0, 'zero'), (1, 2, 0, 'loop a'), (2, 1, 0, 'loop b'), (3, 3, 0, 'self'),"
                " (4, 3, 1, 'under self'), (5, 0, 0, 'top');");
  EXPECT_EQ(articleTree(*m_db).size(), 6u);
  m_db->DeleteArticleStage(3);
  m_db->DeleteArticleStage(1);
  EXPECT_EQ(treeDump(m_file), "0|0|0|zero\n2|2|0|loop b\n4|0|1|under self\n5|0|0|top\n");
  EXPECT_FALSE(m_db->HasNoChildren(0));
  m_db->DeleteArticleStage(0);
  EXPECT_EQ(treeDump(m_file), "2|2|0|loop b\n4|0|1|under self\n5|0|0|top\n");
}

}  // namespace

namespace {

// Row ids pushed past the range of the interface's int by a file made elsewhere.
TEST_F(Sqlite3ArticleTree, AnIdBeyondTheIntRangeIsAFailureNeverACutDownId) {
  ASSERT_EQ(m_db->AddArticle(0, "one"), 1);
  ASSERT_EQ(m_db->AddArticle(0, "two"), 2);
  runSqliteTool(m_file, "UPDATE sqlite_sequence SET seq = 4294967297 WHERE name = 'tree_table';");
  const std::string before = treeDump(m_file);
  EXPECT_EQ(m_db->AddArticle(0, "new"), 0) << "row id 2^32+2 is not article 2";
  EXPECT_EQ(m_db->AddArticleStage(0, "new"), 0);
  EXPECT_EQ(treeDump(m_file), before) << "the row the caller never learnt of is not kept";
  EXPECT_EQ(articleTree(*m_db).size(), 2u);

  // The same inside a batch, where each row is not a savepoint of its own.
  m_db->BeginTransaction();
  EXPECT_EQ(m_db->AddArticle(0, "batched"), 0);
  EXPECT_EQ(m_db->AddArticleStage(0, "batched"), 0);
  EXPECT_TRUE(m_db->CommitTransaction());
  EXPECT_EQ(treeDump(m_file), before);
}

TEST(Sqlite3TreeIds, ALoadFailsOnAValueBeyondTheIntRange) {
  const struct {
    const char* row;
    bool loads;
  } cases[] = {
      {"(2147483647, 0, 1, 'largest')", true},       {"(-2147483648, 0, 1, 'smallest')", true},
      {"(2147483648, 0, 1, 'id')", false},           {"(4294967298, 0, 1, 'id')", false},
      {"(-4294967294, 0, 1, 'negative id')", false}, {"(3, 4294967297, 1, 'parent')", false},
      {"(3, 0, 4294967297, 'type')", false},
  };
  for (const auto& c : cases) {
    auto file = qvtest::freshFolder() / "ids.adb";
    auto db = dbtest::newArticleDatabase(file);
    ASSERT_TRUE(db);
    runSqliteTool(file, std::string("INSERT INTO tree_table (id, parent_id, type, name) VALUES ") + c.row + ";");
    std::vector<ArticleNodeRecord> nodes;
    EXPECT_EQ(db->LoadArticleTree(nodes), c.loads) << c.row;
  }
}

// Deleting a stage whose stored parent is beyond the int range moves its children under
// that parent, not under the node its low 32 bits name.
TEST_F(Sqlite3ArticleTree, AStageDeletionKeepsALargeParentWhole) {
  ASSERT_EQ(m_db->AddArticleStage(0, "one"), 1);
  runSqliteTool(m_file,
                "INSERT INTO tree_table (id, parent_id, type, name) VALUES (5, 4294967297, 0, 's'), (6, 5, 1, 'a');");
  m_db->DeleteArticleStage(5);
  EXPECT_EQ(treeDump(m_file), "1|0|0|one\n6|4294967297|1|a\n");
}

}  // namespace

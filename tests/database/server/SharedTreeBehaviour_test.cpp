// The tree and transaction behaviour both back ends owe the panes, run once per back end on
// a real database: a SQLite file, and a database on the test run's MariaDB server. The
// stored rows are read (and, for rows the interface cannot make, written) by each back
// end's own tool, not by the back end under test.

#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/server/BackEnds.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

using dbtest::articleTree;
using dbtest::bookTree;

namespace {

template <typename BackEnd>
class SharedTreeBehaviour : public ::testing::Test {};

TYPED_TEST_SUITE(SharedTreeBehaviour, dbtest::AllBackEnds);

// Texts that a careless statement would cut, break, misquote or read as a format.
const std::string kHostileNames[] = {
    "it's",
    "say \"hi\"",
    "back\\slash\\",
    "C:\\books\\a.pdf",
    "back`quote`",
    "'; DROP TABLE tree_table; --",
    "x'); DROP TABLE tree_table; --",
    "100% done %1% %s",
    std::string("zero\0byte", 9),
    "four-byte \xF0\x9F\x93\x9A and \xF0\x9D\x84\x9E",
    "Grüße 日本語 🙂",
    "line\nbreak\ttab",
    "\\'\\\"%_",
    "",
};

TYPED_TEST(SharedTreeBehaviour, NamesAndPathsAreStoredExactlyAsGiven) {
  auto articles = TypeParam::newArticleDatabase();
  auto books = TypeParam::newBookDatabase();
  ASSERT_TRUE(articles && books);
  for (const std::string& name : kHostileNames) {
    SCOPED_TRACE(name);
    const int stage = articles->AddArticleStage(0, name);
    const int article = articles->AddArticle(stage, name);
    const int bookStage = books->AddBookStage(0, name);
    const int book = books->AddBook(bookStage, "/tmp/" + name);
    ASSERT_NE(stage, 0);
    ASSERT_NE(article, 0);
    ASSERT_NE(book, 0);
    ASSERT_TRUE(articles->RenameArticleNode(article, name + "!"));
    ASSERT_TRUE(books->RenameBookStage(bookStage, name + "?"));
    bool sawArticle = false, sawBook = false;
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

TYPED_TEST(SharedTreeBehaviour, BookPathsAreStoredExactlyAsGivenAndLoadInOrder) {
  auto db = TypeParam::newBookDatabase();
  ASSERT_TRUE(db);
  for (const std::string& name : kHostileNames) ASSERT_NE(db->AddBook(0, name), 0) << name;
  auto nodes = bookTree(*db);
  ASSERT_EQ(nodes.size(), std::size(kHostileNames));
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].path_name, kHostileNames[i]);
    EXPECT_EQ(nodes[i].type, NODE_LEAF);
  }
}

// Neither back end's statement orders the rows: both read the table in id order (SQLite's
// row ids, InnoDB's clustered primary key).
TYPED_TEST(SharedTreeBehaviour, LoadAppendsEveryNodeInIdOrderWithItsFields) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  std::vector<ArticleNodeRecord> nodes(1, ArticleNodeRecord{99, 98, 1, "kept"});
  ASSERT_TRUE(db->LoadArticleTree(nodes));  // an empty table loads
  EXPECT_EQ(nodes.size(), 1u);
  const int stage = db->AddArticleStage(0, "stage");
  const int article = db->AddArticle(stage, "article");
  const int top = db->AddArticle(0, "top");
  EXPECT_EQ(stage, 1);
  EXPECT_EQ(article, 2);
  EXPECT_EQ(top, 3);
  ASSERT_TRUE(db->LoadArticleTree(nodes));
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].name, "kept");
  EXPECT_EQ((std::tuple(nodes[1].id, nodes[1].parent_id, nodes[1].type, nodes[1].name)),
            std::tuple(1, 0, int(NODE_STAGE), std::string("stage")));
  EXPECT_EQ((std::tuple(nodes[2].id, nodes[2].parent_id, nodes[2].type, nodes[2].name)),
            std::tuple(2, 1, int(NODE_LEAF), std::string("article")));
  EXPECT_EQ(nodes[3].id, 3);
}

TYPED_TEST(SharedTreeBehaviour, IdsAreNeverGivenTwice) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  const int first = db->AddArticle(0, "a");
  const int second = db->AddArticle(0, "b");
  db->DeleteArticle(second);
  db->DeleteArticle(first);
  EXPECT_EQ(db->AddArticle(0, "c"), second + 1);
}

TYPED_TEST(SharedTreeBehaviour, NullColumnsReadAsZeroAndEmpty) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  db.tool("INSERT INTO tree_table (id, parent_id, type, name) VALUES (5, NULL, NULL, NULL);");
  auto nodes = articleTree(*db);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ((std::tuple(nodes[0].id, nodes[0].parent_id, nodes[0].type, nodes[0].name)),
            std::tuple(5, 0, 0, std::string()));
}

// The columns tell the kind, so a database of the other kind fails to load whether or not
// it has nodes, while one of its own kind loads empty.
TYPED_TEST(SharedTreeBehaviour, LoadingTheOtherKindFailsEvenWhileEmpty) {
  auto books = TypeParam::newBookDatabase();
  auto articles = TypeParam::newArticleDatabase();
  ASSERT_TRUE(books && articles);
  std::vector<ArticleNodeRecord> articleNodes;
  std::vector<BookNodeRecord> bookNodes;
  EXPECT_TRUE(articles->LoadArticleTree(articleNodes));
  EXPECT_TRUE(books->LoadBookTree(bookNodes));
  for (bool withNodes : {false, true}) {
    SCOPED_TRACE(withNodes ? "with nodes" : "empty");
    if (withNodes) {
      books->AddBook(0, "/a.pdf");
      articles->AddArticle(0, "a");
    }
    EXPECT_FALSE(books->LoadArticleTree(articleNodes));
    EXPECT_FALSE(articles->LoadBookTree(bookNodes));
    EXPECT_TRUE(articleNodes.empty());
    EXPECT_TRUE(bookNodes.empty());
  }
}

// 1 stage ─┬─ 2 stage ── 4 article
//          └─ 3 article
// 5 stage (top) ── 6 article
TYPED_TEST(SharedTreeBehaviour, DeletingAStageMovesItsChildrenToItsParent) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  ASSERT_EQ(db->AddArticleStage(0, "s1"), 1);
  db->AddArticleStage(1, "s2");
  db->AddArticle(1, "a3");
  db->AddArticle(2, "a4");
  db->AddArticleStage(0, "s5");
  db->AddArticle(5, "a6");
  db->DeleteArticleStage(2);
  EXPECT_EQ(db.treeDump(), "1|0|0|s1\n3|1|1|a3\n4|1|1|a4\n5|0|0|s5\n6|5|1|a6\n");
  db->DeleteArticleStage(1);  // a top-level stage: its children go to the top level
  EXPECT_EQ(db.treeDump(), "3|0|1|a3\n4|0|1|a4\n5|0|0|s5\n6|5|1|a6\n");
  db->DeleteArticleStage(6);  // an article: nothing happens
  db->DeleteArticleStage(77);
  EXPECT_EQ(db.treeDump(), "3|0|1|a3\n4|0|1|a4\n5|0|0|s5\n6|5|1|a6\n");
}

TYPED_TEST(SharedTreeBehaviour, DeletingAStageMovesOnlyItsDirectChildrenUp) {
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

TYPED_TEST(SharedTreeBehaviour, DeletingABookStageMovesItsChildrenUpAndABookIdDeletesTheBook) {
  auto db = TypeParam::newBookDatabase();
  ASSERT_TRUE(db);
  db->AddBookStage(0, "s1");
  db->AddBookStage(1, "s2");
  db->AddBook(2, "/b3.pdf");
  db->AddBook(1, "/b4.pdf");
  db->DeleteBookStage(2);
  EXPECT_EQ(db.treeDump("path_name"), "1|0|0|s1\n3|1|1|/b3.pdf\n4|1|1|/b4.pdf\n");
  db->DeleteBookStage(4);
  EXPECT_EQ(db.treeDump("path_name"), "1|0|0|s1\n3|1|1|/b3.pdf\n");
}

TYPED_TEST(SharedTreeBehaviour, BookDeletionIgnoresTheTypeAndRenamingTouchesStagesOnly) {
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
  ASSERT_EQ(nodes.size(), 2u);
  for (const BookNodeRecord& node : nodes) {
    if (node.id == book) {
      EXPECT_EQ(node.path_name, "/tmp/b.pdf");
    }
  }
  db->DeleteBookNode(stage);
  nodes = bookTree(*db);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].parent_id, 0);
}

TYPED_TEST(SharedTreeBehaviour, DeletingAnArticleDeletesItsContentAndAStageIdKeepsTheStage) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  db.tool(
      "INSERT INTO tree_table (id, parent_id, type, name) VALUES (1, 0, 0, 's'), (2, 1, 1, 'a');"
      "INSERT INTO content_table (node_id, html_text) VALUES (1, 'of the stage'), (2, 'of the article');");
  ASSERT_EQ(db.tool("SELECT COUNT(*) FROM content_table;"), "2\n");
  db->DeleteArticle(1);
  EXPECT_EQ(db.treeDump(), "1|0|0|s\n2|1|1|a\n");
  EXPECT_EQ(db.tool("SELECT node_id FROM content_table;"), "2\n");
  db->DeleteArticle(2);
  EXPECT_EQ(db.treeDump(), "1|0|0|s\n");
  EXPECT_EQ(db.tool("SELECT COUNT(*) FROM content_table;"), "0\n");
}

TYPED_TEST(SharedTreeBehaviour, DeletingAnArticleNodeByStoredTypeChoosesTheOperation) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  db->AddArticleStage(0, "s1");
  db->AddArticle(1, "a2");
  db->AddArticleStage(1, "s3");
  db->AddArticle(3, "a4");
  db->DeleteArticleNode(99);
  db->DeleteArticleNode(2);
  EXPECT_EQ(db.treeDump(), "1|0|0|s1\n3|1|0|s3\n4|3|1|a4\n");
  db->DeleteArticleNode(3);
  EXPECT_EQ(db.treeDump(), "1|0|0|s1\n4|1|1|a4\n");
}

TYPED_TEST(SharedTreeBehaviour, DeletingABookNodeByStoredTypeChoosesTheOperation) {
  auto db = TypeParam::newBookDatabase();
  ASSERT_TRUE(db);
  db->AddBookStage(0, "s1");
  db->AddBook(1, "/b2.pdf");
  db->AddBookStage(1, "s3");
  db->AddBook(3, "/b4.pdf");
  db->DeleteBookNode(99);
  db->DeleteBookNode(3);
  EXPECT_EQ(db.treeDump("path_name"), "1|0|0|s1\n2|1|1|/b2.pdf\n4|1|1|/b4.pdf\n");
  db->DeleteBookNode(2);
  EXPECT_EQ(db.treeDump("path_name"), "1|0|0|s1\n4|1|1|/b4.pdf\n");
}

TYPED_TEST(SharedTreeBehaviour, RenamingABookTouchesStagesOnly) {
  auto db = TypeParam::newBookDatabase();
  ASSERT_TRUE(db);
  const int stage = db->AddBookStage(0, "old");
  const int book = db->AddBook(stage, "/a.pdf");
  EXPECT_TRUE(db->RenameBookStage(stage, "new"));
  EXPECT_TRUE(db->RenameBookStage(book, "/b.pdf"));  // no stage matched: true, nothing changed
  EXPECT_TRUE(db->RenameBookStage(42, "x"));
  EXPECT_EQ(db.treeDump("path_name"), "1|0|0|new\n2|1|1|/a.pdf\n");
}

TYPED_TEST(SharedTreeBehaviour, RenamingAnArticleNodeReachesStagesAndArticles) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  const int stage = db->AddArticleStage(0, "stage");
  const int article = db->AddArticle(stage, "article");
  EXPECT_TRUE(db->RenameArticleNode(stage, "stage 2"));
  EXPECT_TRUE(db->RenameArticleNode(article, "article 2"));
  EXPECT_TRUE(db->RenameArticleNode(99, "nobody"));
  EXPECT_EQ(db.treeDump(), "1|0|0|stage 2\n2|1|1|article 2\n");
}

TYPED_TEST(SharedTreeBehaviour, HasNoChildren) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  const int stage = db->AddArticleStage(0, "stage");
  EXPECT_TRUE(db->HasNoChildren(stage));
  EXPECT_TRUE(db->HasNoChildren(12345));
  const int article = db->AddArticle(stage, "article");
  EXPECT_FALSE(db->HasNoChildren(stage));
  EXPECT_TRUE(db->HasNoChildren(article));
  EXPECT_FALSE(db->HasNoChildren(0));  // the top level holds the stage
  db->Close();
  EXPECT_EQ(db->HasNoChildren(stage), TypeParam::kHasNoChildrenOnFailure);
}

// Another program deleted the parent (the tool stands in for it): nothing is added under
// it, on its own or in a batch, and the parent reads as gone.
TYPED_TEST(SharedTreeBehaviour, NothingIsAddedUnderAParentThatIsNoLongerStored) {
  auto articles = TypeParam::newArticleDatabase();
  auto books = TypeParam::newBookDatabase();
  ASSERT_TRUE(articles && books);
  const int stage = articles->AddArticleStage(0, "stage");
  const int bookStage = books->AddBookStage(0, "stage");
  EXPECT_FALSE(articles->IsNodeGone(stage));
  articles.tool("DELETE FROM tree_table WHERE id = " + std::to_string(stage) + ";");
  books.tool("DELETE FROM tree_table WHERE id = " + std::to_string(bookStage) + ";");
  EXPECT_TRUE(articles->IsNodeGone(stage));
  EXPECT_EQ(articles->AddArticle(stage, "orphan"), 0);
  EXPECT_EQ(articles->AddArticleStage(stage, "orphan"), 0);
  EXPECT_EQ(books->AddBook(bookStage, "/orphan.pdf"), 0);
  EXPECT_EQ(books->AddBookStage(bookStage, "orphan"), 0);
  std::vector<int> ids;
  EXPECT_TRUE(books->AddBooks(bookStage, {"/a.pdf", "/b.pdf"}, ids));
  EXPECT_EQ(ids, (std::vector<int>{0, 0}));
  EXPECT_EQ(articles.treeDump(), "");
  EXPECT_EQ(books.treeDump("path_name"), "");
  // The top level always takes new nodes.
  EXPECT_NE(articles->AddArticle(0, "top"), 0);
}

TYPED_TEST(SharedTreeBehaviour, AddBooksAddsTheBatchInOrder) {
  auto db = TypeParam::newBookDatabase();
  ASSERT_TRUE(db);
  std::vector<int> ids{7};
  EXPECT_TRUE(db->AddBooks(0, {}, ids));
  EXPECT_EQ(ids, std::vector<int>{7});
  const int stage = db->AddBookStage(0, "imports");
  EXPECT_TRUE(db->AddBooks(stage, {"/x/1.pdf", "/x/2 'two'.pdf", "/x/3.djvu", "/c\\"}, ids));
  EXPECT_EQ(ids, (std::vector<int>{7, 2, 3, 4, 5}));
  EXPECT_EQ(db.treeDump("path_name"),
            "1|0|0|imports\n2|1|1|/x/1.pdf\n3|1|1|/x/2 'two'.pdf\n4|1|1|/x/3.djvu\n5|1|1|/c\\\n");
  db->BeginTransaction();
  EXPECT_EQ(db->AddBooks(stage, {"/y.pdf"}, ids), TypeParam::kAddBooksInsideATransaction);
  db->CommitTransaction();
}

TYPED_TEST(SharedTreeBehaviour, ABatchIsStoredAsOneUnit) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  db->BeginTransaction();
  db->BeginTransaction();  // a begin inside a transaction fails silently
  const int stage = db->AddArticleStage(0, "one");
  EXPECT_NE(stage, 0);
  EXPECT_NE(db->AddArticle(stage, "two"), 0);
  EXPECT_NE(db->AddArticle(0, "three"), 0);
  EXPECT_EQ(db.tool("SELECT COUNT(*) FROM tree_table;"), "0\n");  // not yet stored
  db->CommitTransaction();
  EXPECT_EQ(db.tool("SELECT COUNT(*) FROM tree_table;"), "3\n");
  db->CommitTransaction();  // no transaction open: fails silently, changes nothing
  EXPECT_EQ(articleTree(*db).size(), 3u);
  auto closed = TypeParam::newUnconnected();
  closed->BeginTransaction();
  closed->CommitTransaction();
}

TYPED_TEST(SharedTreeBehaviour, StageDeletionNestsInABatchThatKeepsItsOtherChanges) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  db->AddArticleStage(0, "s1");
  db->AddArticle(1, "a2");
  db->BeginTransaction();
  db->DeleteArticleNode(1);
  db->AddArticle(0, "a3");
  db->CommitTransaction();
  EXPECT_EQ(db.treeDump(), "2|0|1|a2\n3|0|1|a3\n");
}

// 1 stage ─┬─ 2 stage ── 4 article        7 stage stored as its own parent
//          └─ 3 article                    8 stage ⇄ 9 stage (each the other's parent) ── 10 article
// 5 stage ─┬─ 6 article
//          └─ a row stored with id 0 (which the top level's nodes name as their parent)
TYPED_TEST(SharedTreeBehaviour, StoredSubtreeIdsFollowStoredLinksOnceAndNeverThroughIdZero) {
  auto db = TypeParam::newArticleDatabase();
  ASSERT_TRUE(db);
  db.tool(
      "INSERT INTO tree_table (id, parent_id, type, name) VALUES (1, 0, 0, 's1'), (2, 1, 0, 's2'), (3, 1, 1, 'a3'),"
      " (4, 2, 1, 'a4'), (5, 0, 0, 's5'), (6, 5, 1, 'a6'), (7, 7, 0, 's7'), (8, 9, 0, 's8'), (9, 8, 0, 's9'),"
      " (10, 9, 1, 'a10'), (20, 5, 0, 'zero');"
      "UPDATE tree_table SET id = 0 WHERE id = 20;");
  ASSERT_EQ(db.tool("SELECT COUNT(*) FROM tree_table WHERE id = 0;"), "1\n");
  const auto subtree = [&db](int root) {
    std::vector<int> ids{42};  // replaced, not appended to
    EXPECT_TRUE(db->StoredSubtreeIds(root, ids)) << root;
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  const struct {
    int root;
    std::vector<int> ids;
  } cases[] = {
      {1, {1, 2, 3, 4}}, {2, {2, 4}},      {4, {4}},      {5, {5, 6}}, {7, {7}},
      {8, {8, 9, 10}},   {9, {8, 9, 10}}, {10, {10}},    {0, {}},     {99, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(subtree(c.root), c.ids) << c.root;
  // Another program deleted a stage: it is gone, and what was below it is no longer below
  // its old parent.
  db.tool("DELETE FROM tree_table WHERE id = 2;");
  EXPECT_EQ(subtree(2), std::vector<int>{});
  EXPECT_EQ(subtree(1), (std::vector<int>{1, 3}));
  db->Close();
  std::vector<int> ids{42};
  EXPECT_FALSE(db->StoredSubtreeIds(1, ids));
  EXPECT_TRUE(ids.empty());
}

// The database refuses the last statement of a deletion (a trigger stands in for any
// statement that fails part way): the deletion answers false and stores nothing of itself,
// on its own or inside a batch, whose other changes its commit still stores.
// 1 stage ── 2 stage ── 3 article (with content)
TYPED_TEST(SharedTreeBehaviour, ADeletionRefusedPartWayStoresNothingOfItself) {
  const struct {
    const char* refused;
    bool (CDatabaseLayer::*erase)(int);
    int id;
  } cases[] = {
      {"DELETE ON content_table", &CDatabaseLayer::DeleteArticle, 3},
      {"DELETE ON content_table", &CDatabaseLayer::DeleteArticleNode, 3},
      {"DELETE ON tree_table", &CDatabaseLayer::DeleteArticleStage, 2},
      {"DELETE ON tree_table", &CDatabaseLayer::DeleteArticleNode, 2},
  };
  const std::string tree = "1|0|0|s1\n2|1|0|s2\n3|2|1|a3\n";
  for (const auto& c : cases) {
    for (bool inBatch : {false, true}) {
      SCOPED_TRACE(std::to_string(&c - cases) + (inBatch ? " in a batch" : " on its own"));
      auto db = TypeParam::newArticleDatabase();
      ASSERT_TRUE(db);
      db.tool(
          "INSERT INTO tree_table (id, parent_id, type, name) VALUES (1, 0, 0, 's1'), (2, 1, 0, 's2'), (3, 2, 1, 'a3');"
          "INSERT INTO content_table (node_id, html_text) VALUES (3, 'of a3');" +
          TypeParam::refusingTrigger("refuse", c.refused));
      if (inBatch) {
        db->BeginTransaction();
        ASSERT_EQ(db->AddArticle(0, "batch"), 4);
      }
      EXPECT_FALSE(((*db).*c.erase)(c.id));
      if (inBatch) {
        EXPECT_TRUE(db->CommitTransaction());
      }
      EXPECT_EQ(db.treeDump(), tree + (inBatch ? "4|0|1|batch\n" : ""));
      EXPECT_EQ(db.tool("SELECT node_id FROM content_table;"), "3\n");
    }
  }
}

}  // namespace

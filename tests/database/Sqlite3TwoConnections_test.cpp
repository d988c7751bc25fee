// Two connections on one database file, as two running programs have: a save stores only
// over the content its connection last saw, and no node is added under a parent that the
// other connection deleted. The file is read back with the sqlite3 tool.

#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

namespace fs = std::filesystem;
using ContentSave = CDatabaseLayer::ContentSave;
using dbtest::runSqliteTool;

// One program's connection to the shared file, with its own content files.
struct Program {
  Program(const fs::path& file, const fs::path& folder) : files(folder) {
    fs::create_directories(files);
    EXPECT_TRUE(db.Open(file.string(), {}, {}, {}));
  }
  // The code is "code of " and the HTML unless given.
  void write(const std::string& html, const std::optional<std::string>& code = std::nullopt) {
    dbtest::writeFile(files / "in.html", html);
    dbtest::writeFile(files / "in.rtf", "");
    dbtest::writeFile(files / "in.code", code.value_or("code of " + html));
  }
  ContentSave save(int article, const std::string& html, const std::optional<std::string>& code = std::nullopt) {
    write(html, code);
    return db.SaveArticleContent(article, {files / "in.html", files / "in.rtf", files / "in.code"}, "C++",
                                 CDatabaseLayer::SaveCondition::IfUnchanged);
  }
  bool overwrite(int article, const std::string& html) {
    write(html);
    return db.SaveArticleContent(article, {files / "in.html", files / "in.rtf", files / "in.code"}, "C++",
                                 CDatabaseLayer::SaveCondition::Always) == CDatabaseLayer::ContentSave::Stored;
  }
  bool load(int article) {
    std::string language;
    return db.LoadArticleContent(article, {files / "out.html", files / "out.rtf", files / "out.code"}, language);
  }
  fs::path files;
  CSqlite3Connect db;
};

class Sqlite3TwoConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = qvtest::freshFolder();
    file = folder / "shared.adb";
    auto maker = dbtest::newArticleDatabase(file);
    ASSERT_TRUE(maker);
    ASSERT_EQ(maker->AddArticleStage(0, "Inner"), kStage);
    ASSERT_EQ(maker->AddArticle(kStage, "Saved"), kSaved);
    ASSERT_EQ(maker->AddArticle(kStage, "Empty"), kEmpty);
    maker.reset();
    a = std::make_unique<Program>(file, folder / "a");
    b = std::make_unique<Program>(file, folder / "b");
    ASSERT_EQ(a->save(kSaved, "first"), ContentSave::Stored);
  }
  // The article's stored HTML, one line per content row (the tool gives it in hexadecimal).
  std::string storedHtml(int article) const {
    const std::string hex = runSqliteTool(
        file, "SELECT hex(html_text) FROM content_table WHERE node_id = " + std::to_string(article) + ";");
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); ++i) {
      if (hex[i] == '\n') {
        bytes += '\n';
        continue;
      }
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      ++i;
    }
    return bytes;
  }

  static constexpr int kStage = 1, kSaved = 2, kEmpty = 3;
  fs::path folder, file;
  std::unique_ptr<Program> a, b;
};

TEST_F(Sqlite3TwoConnections, ASaveStoresOnlyOverTheContentItsConnectionLastSaw) {
  const struct {
    const char* what;
    int article;
    std::function<void(Program& other)> elsewhere;  // what the other program does after A loaded
    ContentSave expected;
    const char* storedAfter;  // the article's stored HTML (the tool's lines)
  } cases[] = {
      {"nothing happened elsewhere", kSaved, [](Program&) {}, ContentSave::Stored, "mine\n"},
      {"the other program only read it", kSaved, [](Program& other) { other.load(kSaved); }, ContentSave::Stored,
       "mine\n"},
      {"the other program saved it", kSaved,
       [](Program& other) {
         other.load(kSaved);
         EXPECT_EQ(other.save(kSaved, "theirs"), ContentSave::Stored);
       },
       ContentSave::ChangedElsewhere, "theirs\n"},
      {"the other program saved over it without looking", kSaved,
       [](Program& other) { EXPECT_TRUE(other.overwrite(kSaved, "theirs")); }, ContentSave::ChangedElsewhere,
       "theirs\n"},
      {"the other program gave content to an article shown empty", kEmpty,
       [](Program& other) { EXPECT_EQ(other.save(kEmpty, "theirs"), ContentSave::Stored); },
       ContentSave::ChangedElsewhere, "theirs\n"},
      {"the other program deleted it", kSaved, [](Program& other) { EXPECT_TRUE(other.db.DeleteArticle(kSaved)); },
       ContentSave::ArticleDeleted, ""},
      {"the other program deleted an article shown empty", kEmpty,
       [](Program& other) { EXPECT_TRUE(other.db.DeleteArticleNode(kEmpty)); }, ContentSave::ArticleDeleted, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    EXPECT_EQ(a->load(c.article), c.article == kSaved);
    c.elsewhere(*b);
    EXPECT_EQ(a->save(c.article, "mine"), c.expected);
    EXPECT_EQ(storedHtml(c.article), c.storedAfter);
    // Whatever happened, the article never has two content rows, and none outlives its node.
    EXPECT_EQ(runSqliteTool(file, "SELECT count(*) FROM content_table GROUP BY node_id HAVING count(*) > 1;"), "");
    EXPECT_EQ(runSqliteTool(file,
                            "SELECT node_id FROM content_table WHERE node_id NOT IN (SELECT id FROM "
                            "tree_table);"),
              "");
  }
}

// Two small edits that a weak digest takes for the same text are told apart: A's checked
// save after B stored its edit stores nothing.
TEST_F(Sqlite3TwoConnections, AnEditElsewhereIsToldFromTheLoadedTextByteForByte) {
  const dbtest::TwoEdits edits = dbtest::meetingNotesEditedTwice();
  ASSERT_EQ(a->save(kSaved, edits.loaded, "int notes;"), ContentSave::Stored);
  ASSERT_TRUE(b->load(kSaved));
  ASSERT_EQ(b->save(kSaved, edits.savedElsewhere, "int notes;"), ContentSave::Stored);
  EXPECT_EQ(a->save(kSaved, edits.loaded + "A's last line", "int notes;"), ContentSave::ChangedElsewhere);
  EXPECT_TRUE(storedHtml(kSaved) == edits.savedElsewhere + "\n");
}

TEST_F(Sqlite3TwoConnections, AChosenOverwriteOrReloadMakesTheStoredContentTheKnownOne) {
  ASSERT_TRUE(a->load(kSaved));
  ASSERT_TRUE(b->load(kSaved));
  // A's own saves in a row never stand in each other's way.
  EXPECT_EQ(a->save(kSaved, "a1"), ContentSave::Stored);
  EXPECT_EQ(a->save(kSaved, "a2"), ContentSave::Stored);
  // B saw "first": refused, until B overwrites on purpose.
  EXPECT_EQ(b->save(kSaved, "b1"), ContentSave::ChangedElsewhere);
  EXPECT_EQ(storedHtml(kSaved), "a2\n");
  EXPECT_TRUE(b->overwrite(kSaved, "b1"));
  EXPECT_EQ(storedHtml(kSaved), "b1\n");
  EXPECT_EQ(b->save(kSaved, "b2"), ContentSave::Stored);
  // Now A is behind, until it reads the article again.
  EXPECT_EQ(a->save(kSaved, "a3"), ContentSave::ChangedElsewhere);
  ASSERT_TRUE(a->load(kSaved));
  EXPECT_EQ(a->save(kSaved, "a3"), ContentSave::Stored);
  EXPECT_EQ(storedHtml(kSaved), "a3\n");
  // A file opened anew starts from what it holds: a reopened connection loads first.
  ASSERT_TRUE(b->db.Open(file.string(), {}, {}, {}));
  ASSERT_TRUE(b->load(kSaved));
  EXPECT_EQ(b->save(kSaved, "b3"), ContentSave::Stored);
}

TEST_F(Sqlite3TwoConnections, NoNodeIsAddedUnderAParentTheOtherConnectionDeleted) {
  EXPECT_FALSE(a->db.IsNodeGone(kStage));
  ASSERT_TRUE(b->db.DeleteArticleNodes({kStage, kSaved, kEmpty}, {}));
  EXPECT_TRUE(a->db.IsNodeGone(kStage));
  const std::string before = dbtest::treeDump(file);
  EXPECT_EQ(a->db.AddArticle(kStage, "Orphan"), 0);
  EXPECT_EQ(a->db.AddArticleStage(kStage, "Orphan stage"), 0);
  a->db.BeginTransaction();
  EXPECT_EQ(a->db.AddArticle(kStage, "Orphan in a batch"), 0);
  const int top = a->db.AddArticle(0, "Top");
  EXPECT_TRUE(a->db.CommitTransaction());
  EXPECT_EQ(dbtest::treeDump(file), before + std::to_string(top) + "|0|1|Top\n");
  // An existing parent still takes new nodes, and the next id follows on.
  EXPECT_EQ(a->db.AddArticle(top, "Under top"), top + 1);
}

TEST(Sqlite3TwoBookConnections, NoBookIsAddedUnderAStageTheOtherConnectionDeleted) {
  const fs::path file = qvtest::freshFolder() / "shared.bdb";
  auto a = dbtest::newBookDatabase(file);
  ASSERT_TRUE(a);
  const int stage = a->AddBookStage(0, "Papers");
  CSqlite3Connect b;
  ASSERT_TRUE(b.Open(file.string(), {}, {}, {}));
  ASSERT_TRUE(b.DeleteBookStage(stage));
  EXPECT_EQ(a->AddBook(stage, "/a.pdf"), 0);
  EXPECT_EQ(a->AddBookStage(stage, "Inner"), 0);
  std::vector<int> ids;
  EXPECT_TRUE(a->AddBooks(stage, {"/b.pdf", "/c.pdf"}, ids));
  EXPECT_EQ(ids, (std::vector<int>{0, 0}));
  EXPECT_EQ(dbtest::treeDump(file, "path_name"), "");
}

}  // namespace

// Writes whose commit meets a reader in another process: the write fails and changes
// nothing, and the connection is not left inside a transaction, so that what the next
// operations answer is what the file holds.

#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using dbtest::treeDump;

struct LockedWrite {
  const char* name;
  std::function<void(CSqlite3Connect& db, const fs::path& folder)> write;
};

void PrintTo(const LockedWrite& write, std::ostream* out) { *out << write.name; }

// Node ids of the fixture's tree.
constexpr int kStage = 1;
constexpr int kArticle = 2;

bool saveContent(CSqlite3Connect& db, int article, const fs::path& folder, const std::string& text) {
  for (const char* name : {"html", "rtf", "code"}) dbtest::writeFile(folder / name, text);
  return db.SaveArticleContent(article, {folder / "html", folder / "rtf", folder / "code"}, "C++",
                               CDatabaseLayer::SaveCondition::Always) == CDatabaseLayer::ContentSave::Stored;
}

class Sqlite3LockedCommit : public ::testing::TestWithParam<LockedWrite> {};

TEST_P(Sqlite3LockedCommit, FailsChangesNothingAndLeavesNoTransactionOpen) {
  const fs::path folder = qvtest::freshFolder();
  const fs::path file = folder / "a.adb";
  auto db = dbtest::newArticleDatabase(file);
  ASSERT_TRUE(db);
  ASSERT_EQ(db->AddArticleStage(0, "stage"), kStage);
  ASSERT_EQ(db->AddArticle(kStage, "article"), kArticle);
  ASSERT_TRUE(saveContent(*db, kArticle, folder, "before"));
  const std::string tree = treeDump(file);
  const std::string content = dbtest::runSqliteTool(file, "SELECT node_id, hex(html_text) FROM content_table;");
  db->SetBusyTimeout(std::chrono::milliseconds(50));
  {
    dbtest::ToolLockHolder reader(file, dbtest::ToolLockHolder::Kind::Reading);
    ASSERT_TRUE(reader.locked());
    GetParam().write(*db, folder);
  }
  EXPECT_EQ(treeDump(file), tree);
  EXPECT_EQ(dbtest::runSqliteTool(file, "SELECT node_id, hex(html_text) FROM content_table;"), content);

  // Stored at once, as any operation outside a batch is: the file holds what was answered.
  const int added = db->AddArticle(0, "after");
  ASSERT_NE(added, 0);
  EXPECT_EQ(treeDump(file), tree + std::to_string(added) + "|0|1|after\n");
  EXPECT_TRUE(saveContent(*db, added, folder, "saved"));
  EXPECT_EQ(dbtest::runSqliteTool(
                file, "SELECT hex(html_text) FROM content_table WHERE node_id=" + std::to_string(added) + ";"),
            "7361766564\n");  // "saved"
}

const LockedWrite kLockedWrites[] = {
    {"StageDeletion", [](CSqlite3Connect& db, const fs::path&) { db.DeleteArticleNode(kStage); }},
    {"ArticleDeletion", [](CSqlite3Connect& db, const fs::path&) { db.DeleteArticleNode(kArticle); }},
    {"Addition", [](CSqlite3Connect& db, const fs::path&) { EXPECT_EQ(db.AddArticle(kStage, "new"), 0); }},
    {"Rename", [](CSqlite3Connect& db, const fs::path&) { EXPECT_FALSE(db.RenameArticleNode(kStage, "new")); }},
    {"ContentSave",
     [](CSqlite3Connect& db, const fs::path& folder) { EXPECT_FALSE(saveContent(db, kArticle, folder, "during")); }},
    {"Batch",
     [](CSqlite3Connect& db, const fs::path&) {
       db.BeginTransaction();
       db.AddArticle(kStage, "in the batch");
       db.DeleteArticleNode(kArticle);
       db.CommitTransaction();
     }},
};

INSTANTIATE_TEST_SUITE_P(Writes, Sqlite3LockedCommit, ::testing::ValuesIn(kLockedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// Another writer holds its lock: a batch meets it at its start and adds nothing, even
// when the lock is let go before the batch's end.
TEST(Sqlite3LockedBegin, ABatchMeetsAnotherWritersLockAtItsStart) {
  const fs::path file = qvtest::freshFolder() / "a.adb";
  auto db = dbtest::newArticleDatabase(file);
  ASSERT_TRUE(db);
  db->SetBusyTimeout(std::chrono::milliseconds(50));
  {
    dbtest::ToolLockHolder writer(file);
    ASSERT_TRUE(writer.locked());
    db->BeginTransaction();
  }
  EXPECT_NE(db->AddArticle(0, "outside any batch"), 0);
  EXPECT_EQ(treeDump(file), "1|0|1|outside any batch\n");
  db->CommitTransaction();
}

}  // namespace

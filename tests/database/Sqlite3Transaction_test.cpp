// Whether a transaction is held, and rolling it back, on the file back end; and the batch
// transaction that ends on every path, checked with the sqlite3 tool.
#include "database/BatchTransaction.h"
#include "platform/SqliteConnection.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"

#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(Sqlite3Transaction, IsTransactionOpenFollowsBeginCommitAndRollback) {
  const auto file = qvtest::freshFolder() / "t.bdb";
  CSqlite3Connect unopened;
  EXPECT_FALSE(unopened.IsTransactionOpen());
  unopened.RollbackTransaction();  // nothing held: nothing happens

  auto db = dbtest::newBookDatabase(file);
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->IsTransactionOpen());
  db->BeginTransaction();
  EXPECT_TRUE(db->IsTransactionOpen());
  ASSERT_NE(db->AddBookStage(0, "rolled back"), 0);
  db->RollbackTransaction();
  EXPECT_FALSE(db->IsTransactionOpen());
  db->BeginTransaction();
  ASSERT_NE(db->AddBookStage(0, "kept"), 0);
  db->CommitTransaction();
  EXPECT_FALSE(db->IsTransactionOpen());
  db->Close();
  EXPECT_FALSE(db->IsTransactionOpen());
  EXPECT_EQ(dbtest::treeDump(file, "path_name"), "1|0|0|kept\n");
}

TEST(BatchTransaction, ARefusedCommitIsRolledBackAndAnExceptionStillEndsTheBatch) {
  const auto file = qvtest::freshFolder() / "b.bdb";
  auto db = dbtest::newBookDatabase(file);
  ASSERT_TRUE(db);
  db->SetBusyTimeout(std::chrono::milliseconds(50));
  {
    // A reader inside its transaction keeps the commit from taking the file.
    platform::SqliteConnection reader;
    reader.open(file);
    ASSERT_EQ(reader.execute("BEGIN;"), 0);
    ASSERT_EQ(reader.scalarInt("SELECT count(*) FROM tree_table;"), 0);
    database::BatchTransaction batch(*db);
    ASSERT_NE(db->AddBookStage(0, "refused"), 0);
    EXPECT_FALSE(batch.end());
    EXPECT_FALSE(db->IsTransactionOpen());
  }
  try {
    database::BatchTransaction batch(*db);
    ASSERT_NE(db->AddBookStage(0, "before the throw"), 0);
    throw std::runtime_error("walk failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(db->IsTransactionOpen());
  ASSERT_NE(db->AddBookStage(0, "after"), 0);  // stored at once, in no transaction
  EXPECT_EQ(dbtest::treeDump(file, "path_name"), "1|0|0|before the throw\n2|0|0|after\n");
}

}  // namespace

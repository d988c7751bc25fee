// A program whose process-wide SQLite set-up came too late (a connection had opened
// first): the set-up reports its failure, and a large tree is read on one connection.

#include "database/SqliteTreeRead.h"
#include "platform/SystemInit.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using platform::SqliteConnection;

TEST(LateSqliteSetUp, FailsAndLeavesTheTreeToOneConnection) {
  const std::filesystem::path file = qvtest::freshFolder() / "tree.adb";
  dbtest::runSqliteTool(file,
                        "CREATE TABLE tree_table (id integer PRIMARY KEY, parent_id integer, type integer, name text); "
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO tree_table SELECT i, i / 10, i % 2, 'Node ' || i FROM n;");
  SqliteConnection db;
  db.open(file, SqliteConnection::OpenMode::ReadWrite);
  EXPECT_FALSE(platform::initializeSqlite());
  EXPECT_FALSE(platform::initializeSqlite());  // the first outcome stands
  EXPECT_FALSE(platform::sqliteInitialized());
  EXPECT_TRUE(database::planTreeRead(db, 500).ranges.empty());
  std::vector<ArticleNodeRecord> records;
  database::readTreeTable(db, "name", &ArticleNodeRecord::name, records, 500);
  ASSERT_EQ(records.size(), 3000u);
  EXPECT_EQ(records.back().name, "Node 3000");
}

}  // namespace

// The 64-bit reader of query rows, on a real database file.

#include "platform/SqliteConnection.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// 5368709120 is 5 * 2^30; cut to 32 bits it would read back as 1073741824, so a narrow column read
// cannot pass.
TEST(SqliteQueryInt64, ReadsSizesBeyondFourGibibytesWhole) {
  platform::SqliteConnection db;
  db.open(qvtest::freshFolder() / "sizes.db");
  ASSERT_EQ(db.execute("CREATE TABLE t (size integer);"), 0);
  auto insert = db.prepare("INSERT INTO t (size) VALUES (?);");
  insert.bindInt(1, 5368709120LL);
  insert.execute();
  insert.bindNull(1);
  insert.execute();
  auto rows = db.query("SELECT size, typeof(size) AS kind FROM t ORDER BY rowid;");
  EXPECT_EQ(rows.int64Value("size"), 5368709120LL);
  EXPECT_EQ(rows.textValue("kind"), "integer");
  rows.nextRow();
  // The second row holds NULL, which gives the caller's default, here -1, or 0 when none is
  // passed.
  EXPECT_EQ(rows.int64Value("size", -1), -1);
  EXPECT_EQ(rows.int64Value(0), 0);
}

}  // namespace

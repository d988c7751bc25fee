// The SQLite wrapper on real database files.

#include "platform/SqliteConnection.h"

#include "platform/SqliteError.h"
#include "platform/SqliteSavepoint.h"
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using platform::SqliteConnection;
using platform::SqliteError;

// Primary result codes of SQLite. Failures that the wrapper itself detects carry
// SqliteError::kWrapperError instead.
constexpr int kSqliteError = 1;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteConstraint = 19;
constexpr int kSqliteNotADatabase = 26;

// Runs the work and returns the SqliteError it raised, so a test can check code and text together.
// Exceptions of other types pass through. If nothing is raised, the test is marked failed but goes
// on with an error of code 0.
template <typename Work>
SqliteError raisedBy(Work&& work) {
  try {
    work();
  } catch (const SqliteError& error) {
    return error;
  }
  ADD_FAILURE() << "no SqliteError raised";
  return SqliteError(0, "");
}

class SqliteConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_file = qvtest::freshFolder() / "test.db";
    m_db.open(m_file);
    // An integer primary key is SQLite's row id, so inserts that give no id get rising ones here,
    // and ordering by id returns the rows in the order they were added.
    ASSERT_EQ(m_db.execute("CREATE TABLE t (id integer PRIMARY KEY, n integer, s text, b blob);"), 0);
  }
  std::filesystem::path m_file;
  SqliteConnection m_db;
};

TEST(SqliteConnectionClosed, EveryOperationRaisesDatabaseNotOpen) {
  SqliteConnection db;
  EXPECT_FALSE(db.isOpen());
  for (auto error : {raisedBy([&] { db.execute("SELECT 1;"); }), raisedBy([&] { db.query("SELECT 1;"); }),
                     raisedBy([&] { db.scalarInt("SELECT 1;"); }), raisedBy([&] { db.prepare("SELECT 1;"); }),
                     raisedBy([&] { db.lastInsertRowId(); })}) {
    EXPECT_EQ(error.code(), SqliteError::kWrapperError);
    EXPECT_STREQ(error.what(), "Database not open");
  }
  db.close();  // closing a closed connection is harmless
}

TEST(SqliteConnectionOpen, FailedOpensLeaveTheConnectionClosedAndCreateNothing) {
  auto folder = qvtest::freshFolder();
  std::ofstream(folder / "plain.txt") << "not a folder";
  const std::filesystem::path failing[] = {folder,                          // a directory
                                           folder / "missing" / "x.db",     // a folder that does not exist
                                           folder / "plain.txt" / "x.db"};  // a file where a folder should be
  for (const auto& path : failing) {
    SqliteConnection db;
    auto error = raisedBy([&] { db.open(path); });
    EXPECT_EQ(error.code(), kSqliteCantOpen) << path;
    EXPECT_FALSE(db.isOpen()) << path;
  }
  SqliteConnection db;
  // ReadWrite does not create a missing file, unlike the default mode with which SetUp makes its
  // database.
  auto error = raisedBy([&] { db.open(folder / "absent.db", SqliteConnection::OpenMode::ReadWrite); });
  EXPECT_EQ(error.code(), kSqliteCantOpen);
  EXPECT_FALSE(std::filesystem::exists(folder / "absent.db"));
}

TEST(SqliteConnectionOpen, ATextFileOpensAndItsFirstStatementFails) {
  auto file = qvtest::freshFolder() / "notes.txt";
  std::ofstream(file) << "These are notes, not a database. They are long enough to hold a header.\n";
  SqliteConnection db;
  // SQLite does not look at the file's header until a statement needs it, so the open succeeds and
  // the query below is the first to fail.
  db.open(file, SqliteConnection::OpenMode::ReadWrite);
  EXPECT_TRUE(db.isOpen());
  EXPECT_EQ(raisedBy([&] { db.query("SELECT * FROM tree_table;"); }).code(), kSqliteNotADatabase);
}

// A statement that cannot be compiled, through bad syntax or a missing table, raises. One that
// runs and fails, such as a second row with id 1, returns SQLite's code, so callers of execute
// have to look at its result as well.
TEST_F(SqliteConnectionTest, ExecuteRaisesErrorsAndAnswersOtherOutcomes) {
  auto syntax = raisedBy([&] { m_db.execute("CREATE TABLE;"); });
  EXPECT_EQ(syntax.code(), kSqliteError);
  EXPECT_NE(std::string(syntax.what()).find("syntax error"), std::string::npos);
  EXPECT_EQ(raisedBy([&] { m_db.execute("SELECT * FROM missing;"); }).code(), kSqliteError);
  ASSERT_EQ(m_db.execute("INSERT INTO t (id) VALUES (1);"), 0);
  EXPECT_EQ(m_db.execute("INSERT INTO t (id) VALUES (1);"), kSqliteConstraint);  // ran, did not succeed
  EXPECT_EQ(m_db.execute("  "), 0);
}

TEST_F(SqliteConnectionTest, QueryReadsColumnsByNameWithNullDefaults) {
  auto insert = m_db.prepare("INSERT INTO t (n, s, b) VALUES (?, ?, ?);");
  insert.bindInt(1, 7);
  insert.bindText(2, "Grüße, 日本語 'q' \"d\" \\ %");
  // The length is passed because the literal alone would end at its zero byte and give just "a".
  insert.bindBlob(3, std::string("a\0b", 3));
  // A prepared statement answers with the number of rows changed, here 1, whereas the connection's
  // own execute answers 0 for success.
  EXPECT_EQ(insert.execute(), 1);
  insert.bindNull(1);
  insert.bindNull(2);
  insert.bindNull(3);
  EXPECT_EQ(insert.execute(), 1);  // the statement runs again after its reset

  auto rows = m_db.query("SELECT * FROM t ORDER BY id;");
  ASSERT_FALSE(rows.eof());
  EXPECT_EQ(rows.intValue("n"), 7);
  EXPECT_EQ(rows.textValue("s"), "Grüße, 日本語 'q' \"d\" \\ %");
  EXPECT_EQ(rows.blobValue("b"), std::string("a\0b", 3));
  rows.nextRow();
  ASSERT_FALSE(rows.eof());
  EXPECT_TRUE(rows.isNull(rows.columnIndex("n")));
  // A null reads as 0 or as the caller's default, so isNull is what tells it from a stored 0.
  EXPECT_EQ(rows.intValue("n"), 0);
  EXPECT_EQ(rows.intValue("n", -5), -5);
  EXPECT_EQ(rows.textValue("s"), "");
  EXPECT_EQ(rows.blobValue("b"), "");
  auto unknown = raisedBy([&] { rows.intValue("no_such_column"); });
  EXPECT_EQ(unknown.code(), SqliteError::kWrapperError);
  rows.nextRow();
  EXPECT_TRUE(rows.eof());
}

TEST_F(SqliteConnectionTest, EmptyValuesAreStoredEmptyNotNull) {
  auto insert = m_db.prepare("INSERT INTO t (s, b) VALUES (?, ?);");
  // A default string_view has a null data pointer, and SQLite binds a null pointer as NULL, so the
  // wrapper has to treat empty input apart.
  insert.bindText(1, std::string_view());
  insert.bindBlob(2, std::string_view());
  insert.execute();
  // Asks SQLite for the types because textValue and blobValue give "" for a null as well. Likewise
  // a null length would read as the default -1 and not as 0.
  auto rows = m_db.query("SELECT typeof(s) AS ts, typeof(b) AS tb, length(b) AS lb FROM t;");
  EXPECT_EQ(rows.textValue("ts"), "text");
  EXPECT_EQ(rows.textValue("tb"), "blob");
  EXPECT_EQ(rows.intValue("lb", -1), 0);
}

TEST_F(SqliteConnectionTest, BlobsBoundInPlaceAreStoredAsBoundAndReadInPlace) {
  const std::string values[] = {std::string("a\0b", 3), std::string(), std::string(100000, '\xff')};
  auto insert = m_db.prepare("INSERT INTO t (b) VALUES (?);");
  for (const std::string& value : values) {
    std::string buffer = value;
    // Bound without a copy, so the buffer must stay alive and unchanged until execute has run.
    // Each round binds its own buffer before it runs the statement again.
    insert.bindBlobInPlace(1, buffer);
    insert.execute();
    buffer.assign(buffer.size(), 'x');  // the row keeps what was bound, not the buffer
  }
  auto rows = m_db.query("SELECT b, typeof(b) AS tb FROM t ORDER BY id;");
  for (const std::string& value : values) {
    ASSERT_FALSE(rows.eof());
    // Compared before nextRow, because the memory SQLite hands out for a column is valid only
    // until the statement steps on.
    EXPECT_EQ(rows.blobView("b"), value);
    EXPECT_EQ(rows.textValue("tb"), "blob");
    rows.nextRow();
  }
  EXPECT_TRUE(rows.eof());
}

TEST_F(SqliteConnectionTest, ScalarQueryConvertsLenientlyAndRefusesAnEmptyResult) {
  EXPECT_EQ(m_db.scalarInt("SELECT '  42abc';"), 42);
  EXPECT_EQ(m_db.scalarInt("SELECT COUNT(*) FROM t;"), 0);
  EXPECT_EQ(m_db.scalarInt("SELECT NULL;"), 0);
  // The table is empty, so this query gives no row at all and raises, while the single row holding
  // NULL above reads as 0.
  auto error = raisedBy([&] { m_db.scalarInt("SELECT id FROM t;"); });
  EXPECT_EQ(error.code(), SqliteError::kWrapperError);
  EXPECT_STREQ(error.what(), "Invalid scalar query");
}

TEST_F(SqliteConnectionTest, StatementStepFailureRaisesWithSqlitesCode) {
  m_db.execute("INSERT INTO t (id) VALUES (1);");
  auto insert = m_db.prepare("INSERT INTO t (id) VALUES (?);");
  insert.bindInt(1, 1);
  // The same violation that the connection's execute returns as a code raises here. The statement
  // stays usable: bound to 2, it runs and adds its row.
  EXPECT_EQ(raisedBy([&] { insert.execute(); }).code(), kSqliteConstraint);
  insert.bindInt(1, 2);
  EXPECT_EQ(insert.execute(), 1);
  EXPECT_EQ(m_db.lastInsertRowId(), 2);
}

TEST_F(SqliteConnectionTest, SavepointUndoesUnlessReleasedAndNestsInATransaction) {
  {
    platform::SqliteSavepoint savepoint(m_db, "work");
    m_db.execute("INSERT INTO t (id) VALUES (1);");
  }
  EXPECT_EQ(m_db.scalarInt("SELECT COUNT(*) FROM t;"), 0);
  // An outermost savepoint opens a transaction of its own, so undoing the insert is not enough:
  // that transaction has to end too.
  EXPECT_FALSE(m_db.inTransaction());

  ASSERT_EQ(m_db.execute("begin transaction;"), 0);
  m_db.execute("INSERT INTO t (id) VALUES (1);");
  {
    platform::SqliteSavepoint savepoint(m_db, "work");
    m_db.execute("INSERT INTO t (id) VALUES (2);");
  }
  {
    platform::SqliteSavepoint savepoint(m_db, "work");
    m_db.execute("INSERT INTO t (id) VALUES (3);");
    savepoint.release();
  }
  EXPECT_TRUE(m_db.inTransaction());
  ASSERT_EQ(m_db.execute("commit transaction;"), 0);
  auto rows = m_db.query("SELECT group_concat(id) AS ids FROM t;");
  // Row 1 belongs to the transaction itself, row 2 went with its unreleased savepoint and row 3
  // was released, so the commit stores 1 and 3.
  EXPECT_EQ(rows.textValue("ids"), "1,3");
}

// Counts the lock waits a connection goes through: SQLite calls the handler with a count
// of 0 at the start of each wait. It gives up at once, so the test does not wait.
class LockWaitCounter {
 public:
  // SQLite keeps the address of this object, so the counter must stay in place and alive while the
  // connection runs statements that may meet a lock. A connection has one busy handler, so this
  // replaces an earlier one or a busy timeout.
  explicit LockWaitCounter(SqliteConnection& db) { sqlite3_busy_handler(db.handle(), &LockWaitCounter::onBusy, this); }
  int waits() const { return m_waits; }

 private:
  static int onBusy(void* self, int count) {
    if (count == 0) ++static_cast<LockWaitCounter*>(self)->m_waits;
    return 0;
  }
  int m_waits = 0;
};

// A reader elsewhere keeps the commit of an outermost savepoint from getting its lock:
// the change is undone after one wait, and the connection is outside any transaction.
TEST_F(SqliteConnectionTest, AnOutermostSavepointWhoseCommitFailsRollsBackAfterOneWait) {
  SqliteConnection reader;
  reader.open(m_file);
  // BEGIN alone takes no lock. The SELECT that follows takes the shared one, and the open
  // transaction keeps it.
  ASSERT_EQ(reader.execute("BEGIN;"), 0);
  { auto rows = reader.query("SELECT COUNT(*) FROM t;"); }  // holds a shared lock until the end
  LockWaitCounter counter(m_db);
  {
    platform::SqliteSavepoint savepoint(m_db, "work");
    // Succeeds because a pending write gets along with other readers. Only the commit inside
    // release needs the file to itself.
    ASSERT_EQ(m_db.execute("INSERT INTO t (id) VALUES (1);"), 0);
    EXPECT_EQ(raisedBy([&] { savepoint.release(); }).code(), 5);  // SQLITE_BUSY
  }
  // One wait in total: after the failed release, the end of the block must roll back without
  // trying the commit again.
  EXPECT_EQ(counter.waits(), 1);
  ASSERT_TRUE(m_db.isOpen());
  EXPECT_FALSE(m_db.inTransaction());
  // Ends the reader's lock, without which the insert below could not commit either.
  reader.execute("ROLLBACK;");
  EXPECT_EQ(reader.scalarInt("SELECT COUNT(*) FROM t;"), 0);
  ASSERT_EQ(m_db.execute("INSERT INTO t (id) VALUES (2);"), 0);
  EXPECT_EQ(reader.scalarInt("SELECT COUNT(*) FROM t;"), 1) << "stored at once, outside any transaction";
}

// A writer elsewhere: the outermost savepoint cannot even begin, so nothing is changed.
TEST_F(SqliteConnectionTest, AnOutermostSavepointMeetsAnotherWritersLockAtItsStart) {
  SqliteConnection writer;
  writer.open(m_file);
  // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
  ASSERT_EQ(writer.execute("BEGIN IMMEDIATE;"), 0);
  LockWaitCounter counter(m_db);
  // The error comes from the constructor, so no savepoint object exists and no destructor runs to
  // clean up. The constructor itself must leave no transaction behind.
  EXPECT_EQ(raisedBy([&] { platform::SqliteSavepoint savepoint(m_db, "work"); }).code(), 5);
  EXPECT_EQ(counter.waits(), 1);
  EXPECT_FALSE(m_db.inTransaction());
  writer.execute("ROLLBACK;");
}

TEST_F(SqliteConnectionTest, AbandoningATransactionRollsItBack) {
  EXPECT_TRUE(m_db.abandonTransaction()) << "nothing to abandon";
  ASSERT_EQ(m_db.execute("BEGIN;"), 0);
  ASSERT_EQ(m_db.execute("INSERT INTO t (id) VALUES (1);"), 0);
  EXPECT_TRUE(m_db.abandonTransaction());
  EXPECT_FALSE(m_db.inTransaction());
  EXPECT_EQ(m_db.scalarInt("SELECT COUNT(*) FROM t;"), 0);
  SqliteConnection closed;
  // Without an open database the answer is false and not an exception, unlike execute or query.
  EXPECT_FALSE(closed.abandonTransaction());
}

TEST_F(SqliteConnectionTest, Int64ValuesReadWhole) {
  // 4294967298 is 2^32 + 2, so a reader that keeps 32 bits sees 2.
  ASSERT_EQ(m_db.execute("INSERT INTO t (id, n) VALUES (1, 4294967298), (2, NULL);"), 0);
  auto rows = m_db.query("SELECT n FROM t ORDER BY id;");
  EXPECT_EQ(rows.int64Value("n"), 4294967298LL);
  EXPECT_EQ(rows.intValue("n"), 2) << "intValue keeps the low 32 bits, as before";
  rows.nextRow();
  EXPECT_EQ(rows.int64Value("n", -7), -7);
}

TEST_F(SqliteConnectionTest, BusyTimeoutAppliesToALockHeldByAnotherConnection) {
  SqliteConnection other;
  other.open(m_file);
  // EXCLUSIVE keeps out readers as well, so the SELECT below fails just like the insert. The
  // insert returns the code and the query raises it.
  ASSERT_EQ(other.execute("BEGIN EXCLUSIVE;"), 0);
  m_db.setBusyTimeout(std::chrono::milliseconds(20));
  EXPECT_EQ(m_db.execute("INSERT INTO t (id) VALUES (1);"), 5);  // SQLITE_BUSY, after waiting
  EXPECT_EQ(raisedBy([&] { m_db.query("SELECT * FROM t;"); }).code(), 5);
  other.execute("ROLLBACK;");
  EXPECT_EQ(m_db.execute("INSERT INTO t (id) VALUES (1);"), 0);
}

TEST_F(SqliteConnectionTest, CloseWithALiveQueryFailsAndKeepsTheConnection) {
  {
    // The live result holds an unfinished statement, and SQLite refuses to close a connection that
    // has one. Results must therefore go out of scope before close, as the inner block ensures.
    auto rows = m_db.query("SELECT 1;");
    EXPECT_THROW(m_db.close(), SqliteError);
    EXPECT_TRUE(m_db.isOpen());
  }
  m_db.close();
  EXPECT_FALSE(m_db.isOpen());
}

}  // namespace

namespace {

// Names SQLite would otherwise read as a URI or as a database that is never stored.
TEST(SqliteConnectionOpen, EveryPathNamesAFile) {
  auto folder = qvtest::freshFolder();
  auto previous = std::filesystem::current_path();
  // The special names count as special only when passed bare, so they must be relative, and the
  // fresh folder has to be the current one for their files to land there.
  std::filesystem::current_path(folder);
  for (const char* name : {":memory:", "file:uri.db?mode=memory", "file::memory:"}) {
    {
      SqliteConnection db;
      db.open(name);
      ASSERT_EQ(db.execute("CREATE TABLE kept (x);"), 0) << name;
    }
    SqliteConnection again;
    // Opened by full path in a mode that creates nothing, so success proves that a file with
    // exactly this name was stored.
    again.open(folder / name, SqliteConnection::OpenMode::ReadWrite);
    EXPECT_EQ(again.scalarInt("SELECT COUNT(*) FROM sqlite_master WHERE name='kept';"), 1) << name;
  }
  SqliteConnection db;
  EXPECT_THROW(db.open(""), SqliteError);  // no name: no file, rather than a temporary database
  std::filesystem::current_path(previous);
}

}  // namespace

// Whether the name still leads to the connection's file, after each thing that can happen
// to the name while the connection keeps its file open.
TEST(SqliteConnectionName, StillAtItsNameUntilTheNameLeadsElsewhere) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*change)(const fs::path& file);
    bool stillThere;
  };
  const Case cases[] = {
      {"nothing happened", [](const fs::path&) {}, true},
      {"moved away", [](const fs::path& file) { fs::rename(file, file.parent_path() / "moved.db"); }, false},
      {"deleted", [](const fs::path& file) { fs::remove(file); }, false},
      {"replaced by a copy",
       [](const fs::path& file) {
         fs::copy_file(file, file.parent_path() / "copy.db");
         // The copy has the same name and content but is another file than the one held open, so
         // neither name nor content is enough for a match.
         fs::rename(file.parent_path() / "copy.db", file);
       },
       false},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    const fs::path file = qvtest::freshFolder() / "named.db";
    SqliteConnection db;
    db.open(file);
    ASSERT_EQ(db.execute("CREATE TABLE t (n integer);"), 0);
    item.change(file);
    EXPECT_EQ(db.stillAtItsName(), item.stillThere);
    db.close();
    // A closed connection has no file to compare, so the answer is false even where the file still
    // lies at its name.
    EXPECT_FALSE(db.stillAtItsName());
  }
}

TEST(SqliteConnectionOpen, ReadOnlyConnectionsReadAndRefuseToWrite) {
  const std::filesystem::path file = qvtest::freshFolder() / "read.db";
  SqliteConnection writer;
  writer.open(file);
  ASSERT_EQ(writer.execute("CREATE TABLE t (n integer);"), 0);
  ASSERT_EQ(writer.execute("INSERT INTO t VALUES (7), (7);"), 0);
  constexpr int kSqliteReadOnly = 8;
  // Both read-only modes must behave alike: they read the sum 7 + 7 = 14, and a write returns a
  // code and does not raise.
  for (const auto mode : {SqliteConnection::OpenMode::ReadOnly, SqliteConnection::OpenMode::ReadOnlyOneThread}) {
    SCOPED_TRACE(static_cast<int>(mode));
    SqliteConnection reader;
    reader.open(file, mode);
    EXPECT_EQ(reader.scalarInt("SELECT sum(n) FROM t;"), 14);
    EXPECT_EQ(reader.execute("INSERT INTO t VALUES (1);"), kSqliteReadOnly);
  }
  // Counted through the writer, which shows that the refused inserts left the file at its two
  // rows.
  EXPECT_EQ(writer.scalarInt("SELECT count(*) FROM t;"), 2);
}

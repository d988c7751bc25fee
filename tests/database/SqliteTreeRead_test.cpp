// A tree table read in ranges of rows on several connections gives what one read of the
// whole table gives, row for row and in the table's order, and falls back to one
// connection wherever the ranges could disagree. The sqlite3 tool makes the files and
// reads them beside the program.

#include "database/SqliteTreeRead.h"

#include "platform/SystemInit.h"
#include "platform/UsableProcessors.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <sched.h>
#include <thread>

namespace {

// Allocations made with new on this thread that succeed before the next one fails; below
// zero, none fails. Other threads always allocate as usual.
thread_local long allocationsBeforeFailure = -1;

}  // namespace

void* operator new(std::size_t size) {
  if (allocationsBeforeFailure == 0) {
    allocationsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// The replaced new takes its blocks from malloc, so free is their match; the compiler, which
// pairs new expressions with the standard operators, cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

namespace fs = std::filesystem;
using database::RowRange;

// As a program does at its start, before any connection opens.
const bool sqliteSetUp = platform::initializeSqlite();
using dbtest::runSqliteTool;
using platform::SqliteConnection;

constexpr std::size_t kRowsPerRange = 500;  // 3,000 rows: as many ranges as there are processors, up to six
const char kProgramsTable[] =
    "CREATE TABLE tree_table (id integer PRIMARY KEY AUTOINCREMENT, parent_id integer DEFAULT 0, "
    "type integer DEFAULT 0, name char(512));";

// The rows in the table's own order, as the tool reads them: one "id|parent_id|type|name" line each.
std::string toolRows(const fs::path& file) {
  return runSqliteTool(file, "SELECT id, parent_id, type, name FROM tree_table;");
}

std::string lines(const std::vector<ArticleNodeRecord>& records) {
  std::string text;
  for (const ArticleNodeRecord& record : records) {
    text += std::to_string(record.id) + '|' + std::to_string(record.parent_id) + '|' + std::to_string(record.type) +
            '|' + record.name + '\n';
  }
  return text;
}

std::vector<ArticleNodeRecord> readTree(SqliteConnection& db, std::size_t rowsPerRange) {
  std::vector<ArticleNodeRecord> records;
  database::readTreeTable(db, "name", &ArticleNodeRecord::name, records, rowsPerRange);
  return records;
}

bool severalProcessors() { return platform::usableProcessors() > 1; }

// A script for the tool that makes a UTF-16 file holding `table` and fills it with 3,000
// rows (their ids from idOfRow, of i = 1 to 3,000), names in several scripts, and every
// seventh id deleted again. `before` runs ahead of the rows.
std::string filledTable(const std::string& table, const std::string& idOfRow = "i", const std::string& before = "") {
  return "PRAGMA encoding='UTF-16le'; " + table + " " + before +
         " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO tree_table (id, parent_id, type, name) SELECT " +
         idOfRow +
         ", i / 10, i % 2, 'Knoten ' || i || ' Größe Σίσυφος 𝄞' FROM n; "
         "DELETE FROM tree_table WHERE id % 7 = 0;";
}

struct TableCase {
  const char* what;
  std::string script;  // run by the tool on a new UTF-16 file
  bool inRanges;       // read side by side (with more than one processor)
};

TEST(SqliteTreeRead, RangesReadSideBySideGiveTheWholeTableInItsOwnOrder) {
  const TableCase cases[] = {
      {"the program's table, with gaps in the ids", filledTable(kProgramsTable), true},
      {"negative and positive row ids", filledTable(kProgramsTable, "i - 1500"), true},
      {"ids that are not the row ids, stored from the highest down",
       filledTable("CREATE TABLE tree_table (id integer, parent_id integer, type integer, name char(512));",
                   "3001 - i"),
       true},
      {"a table without row ids",
       filledTable("CREATE TABLE tree_table (id integer PRIMARY KEY, parent_id integer, type integer, name char(512)) "
                   "WITHOUT ROWID;",
                   "i"),
       false},
      {"a file in WAL mode", filledTable(kProgramsTable, "i", "PRAGMA journal_mode=WAL;"), false},
  };
  ASSERT_TRUE(sqliteSetUp);
  for (const TableCase& table : cases) {
    SCOPED_TRACE(table.what);
    const fs::path file = qvtest::freshFolder() / "tree.adb";
    runSqliteTool(file, table.script);
    const std::string expected = toolRows(file);
    ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 2500);

    SqliteConnection db;
    db.open(file, SqliteConnection::OpenMode::ReadWrite);
    EXPECT_EQ(database::planTreeRead(db, kRowsPerRange).ranges.size() > 1, table.inRanges && severalProcessors());
    EXPECT_EQ(lines(readTree(db, kRowsPerRange)), expected);
    EXPECT_EQ(lines(readTree(db, 0)), expected);
    EXPECT_FALSE(db.inTransaction());
  }
}

// A file of the program's table, filled, open on a connection.
struct ProgramsFile {
  ProgramsFile() : file(qvtest::freshFolder() / "tree.adb") {
    runSqliteTool(file, filledTable(kProgramsTable));
    db.open(file, SqliteConnection::OpenMode::ReadWrite);
  }
  fs::path file;
  SqliteConnection db;
};

// A process allowed one processor (taskset, a cpuset, a CPU quota) reads on one
// connection: ranges on threads that take turns on one processor only add their costs.
TEST(SqliteTreeRead, AThreadPinnedToOneProcessorReadsOnOneConnection) {
  ProgramsFile tree;
  const std::string expected = toolRows(tree.file);
  std::thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    int first = 0;
    while (!CPU_ISSET(first, &set)) ++first;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(database::planTreeRead(tree.db, kRowsPerRange).ranges.size(), 0u);
    EXPECT_EQ(lines(readTree(tree.db, kRowsPerRange)), expected);
  }).join();
}

TEST(SqliteTreeRead, ChangesOnlyTheReadingConnectionSeesAreRead) {
  ProgramsFile tree;
  tree.db.execute("BEGIN;");
  tree.db.execute("INSERT INTO tree_table (parent_id, type, name) VALUES (0, 0, 'Not yet committed');");
  tree.db.execute("DELETE FROM tree_table WHERE id = 2000;");
  const std::string seen = lines(readTree(tree.db, kRowsPerRange));
  EXPECT_NE(seen.find("3001|0|0|Not yet committed\n"), std::string::npos);
  EXPECT_EQ(seen.find("\n2000|"), std::string::npos);
  EXPECT_TRUE(tree.db.inTransaction());  // the caller's transaction is left open
  tree.db.execute("ROLLBACK;");
}

// The name now leads to a copy of the file with other names in the same rows: each range
// there gives rows in order, within its bounds and as many as the table counts.
TEST(SqliteTreeRead, AFileWhoseNameNowLeadsElsewhereIsReadOnItsOwnConnection) {
  ProgramsFile tree;
  const std::string expected = toolRows(tree.file);
  const fs::path moved = tree.file.parent_path() / "moved.adb";
  fs::rename(tree.file, moved);
  fs::copy_file(moved, tree.file);
  runSqliteTool(tree.file, "UPDATE tree_table SET name = 'Elsewhere ' || id;");
  ASSERT_EQ(runSqliteTool(tree.file, "SELECT count(*) FROM tree_table;"),
            runSqliteTool(moved, "SELECT count(*) FROM tree_table;"));
  EXPECT_EQ(lines(readTree(tree.db, kRowsPerRange)), expected);
}

// Rewrites each key of the table's root page (an interior page) as newKey(cell, key), in
// the bytes the old key took, leaving the child pointers as they are: a walk of the whole
// table still finds every row in order, while a seek to a row id follows the new keys.
void rewriteRootKeys(const fs::path& file, const std::function<std::int64_t(std::size_t, std::int64_t)>& newKey) {
  const int root = std::stoi(runSqliteTool(file, "SELECT rootpage FROM sqlite_master WHERE name = 'tree_table';"));
  std::string bytes = qvtest::readFile(file);
  const auto pageSize = static_cast<std::size_t>(std::stoi(runSqliteTool(file, "PRAGMA page_size;")));
  const std::size_t page = static_cast<std::size_t>(root - 1) * pageSize;
  ASSERT_EQ(bytes.at(page), 0x05) << "the root is not an interior table page";
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(bytes.at(at)); };
  const std::size_t cells = byteAt(page + 3) << 8 | byteAt(page + 4);
  for (std::size_t cell = 0; cell < cells; ++cell) {
    const std::size_t start = page + (byteAt(page + 12 + 2 * cell) << 8 | byteAt(page + 13 + 2 * cell)) + 4;
    std::size_t end = start;
    std::int64_t key = 0;
    for (; byteAt(end) & 0x80; ++end) key = key << 7 | (byteAt(end) & 0x7f);
    key = key << 7 | byteAt(end);
    const std::size_t length = end - start + 1;
    const std::int64_t value = newKey(cell, key);
    ASSERT_LT(value, std::int64_t{1} << (7 * length)) << "cell " << cell;
    for (std::size_t i = 0; i < length; ++i) {
      const auto bits = static_cast<unsigned char>(value >> (7 * (length - 1 - i)) & 0x7f);
      bytes[start + i] = static_cast<char>(i + 1 < length ? 0x80 | bits : bits);
    }
  }
  dbtest::writeFile(file, bytes);
}

// Every key 1: a seek to any row id past it goes to the last leaf.
void misleadTheSeeks(const fs::path& file) {
  rewriteRootKeys(file, [](std::size_t, std::int64_t) { return 1; });
}

TEST(SqliteTreeRead, ATableWhoseSeeksGoAstrayIsReadWhole) {
  ProgramsFile tree;
  tree.db.close();
  const std::string expected = toolRows(tree.file);
  const char countARange[] = "SELECT count(*) FROM tree_table WHERE rowid BETWEEN 1000 AND 2000;";
  const std::string rangeCount = runSqliteTool(tree.file, countARange);
  misleadTheSeeks(tree.file);
  // The walk of the whole table still finds every row; a seek into the middle does not.
  ASSERT_EQ(toolRows(tree.file), expected);
  ASSERT_NE(runSqliteTool(tree.file, countARange), rangeCount);
  tree.db.open(tree.file, SqliteConnection::OpenMode::ReadWrite);
  EXPECT_EQ(lines(readTree(tree.db, kRowsPerRange)), expected);
}

// The first range's seek passes over the first leaf, and the second's lands two leaves
// before its own and so starts a leaf early: the two give as many rows as the table
// counts, each range's in order, yet the first leaf's rows are missing and the fifth's
// come twice. Only the rows below the second range's first id tell.
TEST(SqliteTreeRead, RangesWhoseSeeksLandEarlyAndLateByTheSameRowsAreReadWhole) {
  const fs::path file = qvtest::freshFolder() / "tree.adb";
  constexpr std::int64_t kFirstId = 1000;  // every id takes two bytes, so rows of one size fill each leaf alike
  const auto fill = [&](std::int64_t rows) {
    fs::remove(file);
    runSqliteTool(file, std::string(kProgramsTable) + " WITH RECURSIVE n(i) AS (SELECT " + std::to_string(kFirstId) +
                            " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kFirstId + rows - 1) +
                            ") INSERT INTO tree_table (id, parent_id, type, name) "
                            "SELECT i, 0, 0, printf('Node %06d', i) FROM n;");
  };
  fill(3000);
  std::int64_t perLeaf = 0;
  rewriteRootKeys(file, [&](std::size_t cell, std::int64_t key) {
    if (cell == 0) perLeaf = key - kFirstId + 1;
    return key;
  });
  // Ten leaves, two ranges of five: the second range starts with the sixth leaf.
  const std::int64_t rows = 10 * perLeaf, second = kFirstId + rows / 2;
  fill(rows);
  const std::string expected = toolRows(file);
  rewriteRootKeys(file, [&](std::size_t cell, std::int64_t key) -> std::int64_t {
    EXPECT_EQ(key, kFirstId + static_cast<std::int64_t>(cell + 1) * perLeaf - 1) << "leaves of unequal rows";
    if (cell == 0) return kFirstId - 1;  // a seek to the first id passes the first leaf
    if (cell == 3) return second;        // a seek to the second range's first id lands on the fourth leaf
    if (cell == 4) return second + 1;
    return key;
  });
  ASSERT_EQ(toolRows(file), expected);

  SqliteConnection db;
  db.open(file, SqliteConnection::OpenMode::ReadWrite);
  const auto rowsPerRange = static_cast<std::size_t>(rows / 2);
  if (severalProcessors()) {
    const database::TreeReadPlan plan = database::planTreeRead(db, rowsPerRange);
    ASSERT_EQ(plan.ranges.size(), 2u);
    ASSERT_EQ(plan.ranges[1].first, second);
  }
  EXPECT_EQ(lines(readTree(db, rowsPerRange)), expected);
}

TEST(SqliteTreeRead, NoRangeIsReadAsideWhileAWriterWaitsToCommit) {
  ProgramsFile tree;
  const auto readAside = [&] {
    std::atomic<int> reads{0};
    database::RangesReadAside others(tree.db, 3, [&](SqliteConnection& on, std::size_t) {
      on.query("SELECT count(*) FROM tree_table;");
      ++reads;
    });
    const std::vector<char> whole = others.wait();
    EXPECT_EQ(whole.size(), 3u);
    EXPECT_FALSE(whole.front());
    return std::count(whole.begin(), whole.end(), 1) == reads.load() ? reads.load() : -1;
  };
  // Another program reads, and a writer waits for it to end before it can commit: it
  // holds back every new reader, and a range's connection does not wait for it.
  dbtest::ToolLockHolder reader(tree.file, dbtest::ToolLockHolder::Kind::Reading);
  ASSERT_TRUE(reader.locked());
  std::atomic<bool> writerWaits{false};
  std::thread writer([&] {
    SqliteConnection w;
    w.setBusyTimeout(std::chrono::seconds(20));
    w.setBusyObserver([&] { writerWaits = true; });
    w.open(tree.file, SqliteConnection::OpenMode::ReadWrite);
    w.execute("BEGIN IMMEDIATE;");
    w.execute("INSERT INTO tree_table (parent_id, type, name) VALUES (0, 0, 'Later');");
    EXPECT_EQ(w.execute("COMMIT;"), 0);
  });
  while (!writerWaits) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(readAside(), 0);
  reader.release();
  writer.join();
  EXPECT_EQ(readAside(), 2);
}

// Each allocation the start of the range threads makes, failing in turn: the failure either
// leaves the constructor before any thread started or ends the starting of threads, and
// every range that no thread read is reported as unread. The program never ends.
TEST(SqliteTreeRead, AnAllocationThatFailsWhileRangeThreadsStartLeavesTheirRangesToTheCaller) {
  ProgramsFile tree;
  bool failed = true;
  for (long before = 0; failed; ++before) {
    SCOPED_TRACE("allocations before the failure: " + std::to_string(before));
    std::atomic<int> reads{0};
    allocationsBeforeFailure = before;
    try {
      database::RangesReadAside others(tree.db, 4, [&](SqliteConnection& on, std::size_t) {
        on.query("SELECT count(*) FROM tree_table;");
        ++reads;
      });
      failed = allocationsBeforeFailure < 0;
      allocationsBeforeFailure = -1;
      const std::vector<char> whole = others.wait();
      EXPECT_EQ(std::count(whole.begin(), whole.end(), 1), reads.load());
    } catch (const std::bad_alloc&) {
      failed = true;
      allocationsBeforeFailure = -1;
      EXPECT_EQ(reads.load(), 0);
    }
  }
}

TEST(SqliteTreeRead, RowIdsSplitIntoRangesThatCoverThemOnce) {
  constexpr std::int64_t kLow = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int64_t>::max();
  struct Split {
    std::int64_t first, last;
    std::size_t parts;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  };
  const Split splits[] = {
      {1, 10, 3, {{1, 3}, {4, 6}, {7, 10}}},
      {-5, 4, 2, {{-5, -1}, {0, 4}}},
      {7, 7, 4, {{7, 7}}},
      {5, 6, 4, {{5, 6}}},
      {kLow, kHigh, 2, {{kLow, -1}, {0, kHigh}}},
      {3, 2, 2, {}},
  };
  for (const Split& split : splits) {
    SCOPED_TRACE(std::to_string(split.first) + ".." + std::to_string(split.last) + " in " +
                 std::to_string(split.parts));
    const std::vector<RowRange> ranges = database::splitRowIds(split.first, split.last, split.parts);
    std::vector<std::pair<std::int64_t, std::int64_t>> got;
    for (const RowRange& range : ranges) got.emplace_back(range.first, range.last);
    EXPECT_EQ(got, split.ranges);
  }
  // Three parts of the whole 64-bit span: in order and touching, from end to end.
  const std::vector<RowRange> thirds = database::splitRowIds(kLow, kHigh, 3);
  ASSERT_EQ(thirds.size(), 3u);
  EXPECT_EQ(thirds.front().first, kLow);
  EXPECT_EQ(thirds.back().last, kHigh);
  for (std::size_t i = 1; i < thirds.size(); ++i) EXPECT_EQ(thirds[i].first, thirds[i - 1].last + 1);
}

TEST(SqliteTreeRead, TheBackEndReadsALargeTreeWholeAndInOrder) {
  // Large enough for the ranges the back end uses on its own.
  const fs::path file = qvtest::freshFolder() / "large.adb";
  auto db = dbtest::newArticleDatabase(file);
  ASSERT_TRUE(db);
  runSqliteTool(file,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250000) "
                "INSERT INTO tree_table (parent_id, type, name) SELECT i / 10, i % 2, 'Node ' || i FROM n; "
                "DELETE FROM tree_table WHERE id % 1000 = 0;");
  EXPECT_EQ(lines(dbtest::articleTree(*db)), toolRows(file));
}

}  // namespace

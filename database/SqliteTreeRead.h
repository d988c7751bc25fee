#pragma once
// Reads every row of a file's tree table into records, in the table's row order.
//
// A large table is read in ranges of rows on several connections at once. Decoding the
// rows and copying their texts is most of the time a tree of millions of nodes takes to
// open, and each range's share of it runs on a thread of its own.
//
// Every range sees the same rows. The caller's connection holds a read transaction from
// before the other connections start until they have all ended; in the rollback journal
// modes no program can commit while a reader holds its shared lock, so each of them reads
// what the caller's connection would have read. Where that does not hold, the table is
// read on the caller's connection alone: a file in WAL mode (there a reader does not hold
// writers back), a connection inside a transaction of its own (whose changes only it
// sees), a table without row ids, a file whose name now leads to another file, a process
// that may use one processor, and one whose SQLite set-up (platform::initializeSqlite) did
// not succeed. A range whose connection cannot take its lock at once, because a writer
// already waits to commit, is read on the caller's connection after the others.
//
// The ranges are trusted only when each gave its rows in order and within its bounds, and
// all of them together as many rows as the table counts. Otherwise (a damaged file, for
// one) the whole table is read on the caller's connection, as a small table is, so a
// damaged file gives what it always gave: its rows, or a failure.

#include "database/NodeRecords.h"
#include "platform/HugePages.h"
#include "platform/SqliteConnection.h"
#include "platform/SqliteQuery.h"
#include "platform/SqliteReadTransaction.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace database {

// A stored integer as an id or a type. A value beyond int (a file whose ids were pushed
// past it) raises "Value out of range", never cut down to the id of another node.
int storedInt(std::int64_t value);

// The row ids of one range, both ends included.
struct RowRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// The ids from first to last split into at most `parts` ranges of equal spans, in order.
std::vector<RowRange> splitRowIds(std::int64_t first, std::int64_t last, std::size_t parts);

struct TreeReadPlan {
  std::size_t rows = 0;          // the rows the table holds
  std::vector<RowRange> ranges;  // fewer than two: the whole table on the caller's connection
};

// Below this many rows a range is not worth a connection of its own.
inline constexpr std::size_t kRowsPerRange = 100000;

// Counts the rows (this takes the shared lock) and splits them into ranges of about
// rowsPerRange rows each, one per processor the process may use and eight at most, when
// they may be read side by side.
TreeReadPlan planTreeRead(platform::SqliteConnection& connection, std::size_t rowsPerRange);

extern const char kWholeTreeQuery[];
std::string treeRangeQuery(const RowRange& range);

// Runs read(connection, range) for each range from the second on, each on a thread and a
// read-only connection of its own to the file the given connection has open.
//
// A range is trusted only when its connection reached the given connection's file. SQLite
// tells each connection whether the name still leads to its own file: a range connection
// asks as soon as it opened the name, and the given connection asks once every range has
// ended. Both answering yes means both files were at the name, so they are one file,
// unless the name was changed and changed back while the ranges were opening.
class RangesReadAside {
 public:
  using ReadRange = std::function<void(platform::SqliteConnection&, std::size_t range)>;
  // The connection must stay open until wait() has answered.
  RangesReadAside(const platform::SqliteConnection& connection, std::size_t ranges, ReadRange read);
  ~RangesReadAside();  // waits for the threads still running
  RangesReadAside(const RangesReadAside&) = delete;
  RangesReadAside& operator=(const RangesReadAside&) = delete;

  // Waits for every range; for each, whether it was read whole from the given connection's
  // file (the first never is).
  std::vector<char> wait();

 private:
  void readOne(std::size_t range) noexcept;
  const platform::SqliteConnection& m_connection;
  std::filesystem::path m_file;
  ReadRange m_read;
  std::vector<char> m_readWhole;
  std::vector<std::thread> m_threads;
};

// Raises unless each row of a range's query lies within the range and comes after the one
// before: a damaged table can lead a range's seek astray where the walk of the whole table
// would have found the damage, or every row.
class RangeRowCheck {
 public:
  RangeRowCheck(const platform::SqliteQuery& rows, const RowRange& range);
  void operator()(const platform::SqliteQuery& rows);

 private:
  int m_column;
  RowRange m_range;
  bool m_first = true;
  std::int64_t m_previous = 0;
};

// How the rows of one kind of tree become records.
template <typename Record>
struct TreeRowReader {
  const char* textColumn;
  std::string Record::*text;

  // Appends the rows of one query, each checked first. The column of the node's text is
  // what tells an article tree from a book tree, so a table of the other kind raises here,
  // even while empty.
  template <typename Check>
  void read(platform::SqliteQuery& rows, std::vector<Record>& into, Check&& check) const {
    const int id = rows.columnIndex("id"), parentId = rows.columnIndex("parent_id"),
              name = rows.columnIndex(textColumn), type = rows.columnIndex("type");
    for (; !rows.eof(); rows.nextRow()) {
      check(rows);
      Record node;
      node.id = storedInt(rows.int64Value(id));
      node.parent_id = storedInt(rows.int64Value(parentId));
      node.*text = rows.textValue(name);
      node.type = storedInt(rows.int64Value(type));
      into.push_back(std::move(node));
    }
  }

  void readRange(platform::SqliteConnection& on, const RowRange& range, std::vector<Record>& into) const {
    platform::SqliteQuery rows = on.query(treeRangeQuery(range));
    read(rows, into, RangeRowCheck(rows, range));
  }

  // False when the ranges together did not give every row the table counts.
  bool readInRanges(platform::SqliteConnection& connection, const TreeReadPlan& plan,
                    std::vector<Record>& nodes) const {
    const std::size_t before = nodes.size();
    std::vector<std::vector<Record>> aside(plan.ranges.size());
    RangesReadAside others(connection, plan.ranges.size(), [&](platform::SqliteConnection& on, std::size_t range) {
      aside[range].reserve(plan.rows / plan.ranges.size() + plan.rows / 16);
      platform::adviseHugePagesFor(aside[range]);
      readRange(on, plan.ranges[range], aside[range]);
    });
    readRange(connection, plan.ranges.front(), nodes);
    const std::vector<char> readWhole = others.wait();
    for (std::size_t range = 1; range < plan.ranges.size(); ++range) {
      if (readWhole[range]) {
        nodes.insert(nodes.end(), std::make_move_iterator(aside[range].begin()),
                     std::make_move_iterator(aside[range].end()));
      } else {
        readRange(connection, plan.ranges[range], nodes);
      }
      std::vector<Record>().swap(aside[range]);
    }
    return nodes.size() - before == plan.rows;
  }
};

template <typename Record>
void readTreeTable(platform::SqliteConnection& connection, const char* textColumn, std::string Record::*text,
                   std::vector<Record>& nodes, std::size_t rowsPerRange = kRowsPerRange) {
  const platform::SqliteReadTransaction reading(connection);
  const TreeReadPlan plan = planTreeRead(connection, reading.began() ? rowsPerRange : 0);
  // Room for every row at once: grown row by row, a large tree would be moved again and again.
  nodes.reserve(nodes.size() + plan.rows);
  platform::adviseHugePagesFor(nodes);
  const TreeRowReader<Record> reader{textColumn, text};
  if (plan.ranges.size() > 1) {
    const std::size_t before = nodes.size();
    try {
      if (reader.readInRanges(connection, plan, nodes)) return;
    } catch (...) {
      // Whatever went wrong in the ranges, the whole table is read as it always was.
    }
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(before), nodes.end());
  }
  platform::SqliteQuery rows = connection.query(kWholeTreeQuery);
  reader.read(rows, nodes, [](const platform::SqliteQuery&) {});
}

}  // namespace database

#include "database/SqliteTreeRead.h"

#include "platform/SqliteError.h"
#include "platform/SystemInit.h"
#include "platform/UsableProcessors.h"
#include "platform/WorkerThreads.h"

#include <algorithm>
#include <limits>

namespace database {

namespace {

const char kCountTree[] = "SELECT count(*) FROM tree_table;";
const char kJournalMode[] = "PRAGMA journal_mode;";
// Each end on its own, so that each is read from the end of the table's b-tree.
const char kRowIdSpan[] = "SELECT (SELECT min(rowid) FROM tree_table), (SELECT max(rowid) FROM tree_table);";

// Beyond this many the reads gain little, and each connection keeps a page cache of its own.
constexpr std::size_t kMostRanges = 8;

std::size_t rangesWanted(std::size_t rows, std::size_t rowsPerRange) {
  // Before the process-wide set-up, the connections would take turns on one lock.
  if (rowsPerRange == 0 || !platform::sqliteInitialized()) return 1;
  // The processors this process may use, not the machine's: threads beyond them take turns
  // and only add their costs. One processor reads on the caller's connection alone.
  const std::size_t processors = platform::usableProcessors();
  return std::clamp<std::size_t>(rows / rowsPerRange, 1, std::min(processors, kMostRanges));
}

}  // namespace

const char kWholeTreeQuery[] = "SELECT * FROM tree_table;";

int storedInt(std::int64_t value) {
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    throw platform::SqliteError(platform::SqliteError::kWrapperError, "Value out of range");
  }
  return static_cast<int>(value);
}

std::vector<RowRange> splitRowIds(std::int64_t first, std::int64_t last, std::size_t parts) {
  if (last < first || parts == 0) return {};
  // In unsigned arithmetic: the span of all 64-bit ids does not fit a signed one, and their
  // count (span + 1) fits neither, so the ids per part are worked out from the span.
  const std::uint64_t span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
  const std::uint64_t step = span / parts + (span % parts + 1) / parts;
  if (step == 0) return {{first, last}};
  std::vector<RowRange> ranges;
  for (std::size_t part = 0; part < parts; ++part) {
    const auto start = static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + step * part);
    const auto end = part + 1 == parts ? last : static_cast<std::int64_t>(static_cast<std::uint64_t>(start) + step - 1);
    ranges.push_back({start, end});
  }
  return ranges;
}

TreeReadPlan planTreeRead(platform::SqliteConnection& connection, std::size_t rowsPerRange) {
  TreeReadPlan plan;
  plan.rows = static_cast<std::size_t>(std::max<std::int64_t>(0, connection.query(kCountTree).int64Value(0)));
  const std::size_t wanted = rangesWanted(plan.rows, rowsPerRange);
  if (wanted < 2 || connection.query(kJournalMode).textValue(0) == "wal") return plan;
  try {
    platform::SqliteQuery span = connection.query(kRowIdSpan);
    if (span.isNull(0) || span.isNull(1)) return plan;
    plan.ranges = splitRowIds(span.int64Value(0), span.int64Value(1), wanted);
  } catch (const platform::SqliteError&) {
    // A table without row ids: read whole.
  }
  return plan;
}

// Made on the range's own thread: the text is built without a locale, which threads would share.
std::string treeRangeQuery(const RowRange& range) {
  return "SELECT rowid AS range_row_id, * FROM tree_table WHERE rowid BETWEEN " + std::to_string(range.first) +
         " AND " + std::to_string(range.last) + ";";
}

RangeRowCheck::RangeRowCheck(const platform::SqliteQuery& rows, const RowRange& range)
    : m_column(rows.columnIndex("range_row_id")), m_range(range) {}

void RangeRowCheck::operator()(const platform::SqliteQuery& rows) {
  const std::int64_t rowId = rows.int64Value(m_column);
  if (rowId < m_range.first || rowId > m_range.last || (!m_first && rowId <= m_previous))
    throw platform::SqliteError(platform::SqliteError::kWrapperError, "Rows out of their range");
  m_first = false;
  m_previous = rowId;
}

RangesReadAside::RangesReadAside(const platform::SqliteConnection& connection, std::size_t ranges, ReadRange read)
    : m_connection(connection), m_file(connection.fileName()), m_read(std::move(read)), m_readWhole(ranges, 0) {
  // Nothing thrown here may leave the constructor once a thread runs: that thread would be
  // destroyed unjoined, which ends the program. A thread that cannot be had (no more
  // threads, no memory for its start) leaves its range and those after it to the caller.
  for (std::size_t range = 1; range < ranges; ++range) {
    auto thread = platform::tryStartThread([this, range] {
      m_threads.reserve(m_threads.size() + 1);  // so that a started thread always finds its place
      return std::thread(&RangesReadAside::readOne, this, range);
    });
    if (!thread) break;
    m_threads.push_back(std::move(*thread));
  }
}

RangesReadAside::~RangesReadAside() {
  for (std::thread& thread : m_threads)
    if (thread.joinable()) thread.join();
}

std::vector<char> RangesReadAside::wait() {
  for (std::thread& thread : m_threads)
    if (thread.joinable()) thread.join();
  // The name now leads elsewhere: a range may have read the file that is there now.
  if (!m_connection.stillAtItsName()) std::fill(m_readWhole.begin(), m_readWhole.end(), 0);
  return m_readWhole;
}

void RangesReadAside::readOne(std::size_t range) noexcept {
  try {
    platform::SqliteConnection connection;
    // Never waits: a lock it cannot take at once means a writer waits for the caller's
    // connection to let go, and the caller reads this range itself instead.
    connection.setBusyTimeout(std::chrono::milliseconds(0));
    connection.open(m_file, platform::SqliteConnection::OpenMode::ReadOnlyOneThread);
    if (!connection.stillAtItsName()) return;  // what was opened is no longer at the name
    m_read(connection, range);
    m_readWhole[range] = 1;
  } catch (...) {
    // Read by the caller's connection instead.
  }
}

}  // namespace database

// Connection, schemas and transactions of the file back end.

#include "database/CSqlite3Connect.h"

#include "database/DatabaseFactory.h"
#include "database/ErrorBarrier.h"
#include "database/TransactionEnd.h"
#include "platform/SqliteError.h"

#include <errno.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using database::ignoringFailure;
using database::orFailure;
using platform::SqliteConnection;

namespace {

// The text column `name` is what marks an article file; a book file has `path_name` in its place.
// With AUTOINCREMENT, SQLite does not give the id of a deleted row to a later one, and the 512 in
// char(512) is not enforced as a length limit.
const char* const kArticleTables[] = {
    "CREATE TABLE tree_table (id integer PRIMARY KEY AUTOINCREMENT, parent_id integer DEFAULT 0, type integer "
    "DEFAULT 0, name char(512));",
    "CREATE TABLE content_table (id integer PRIMARY KEY AUTOINCREMENT, node_id integer, html_text text, rich_text "
    "text, code text, language char(16));",
};
// i1 and i3 serve look-ups by parent and by node. Index names are unique within a database file,
// and the book set uses the same three.
const char* const kArticleIndexes[] = {
    "CREATE INDEX i1 ON tree_table(parent_id);",
    "CREATE INDEX i2 ON tree_table(id, type);",
    "CREATE INDEX i3 ON content_table(node_id);",
};
const char* const kBookTables[] = {
    "CREATE TABLE tree_table (id integer PRIMARY KEY AUTOINCREMENT, parent_id integer DEFAULT 0, type integer "
    "DEFAULT 0, path_name char(512));",
};
const char* const kBookIndexes[] = {
    "CREATE INDEX i1 ON tree_table(parent_id);",
    "CREATE INDEX i2 ON tree_table(id, type);",
    "CREATE INDEX i3 ON tree_table(path_name);",
};

// Files of this kind are UTF-16le; the encoding can only be chosen before the first table.
const char kNewFileEncoding[] = "PRAGMA encoding='UTF-16le';";

// Removes whatever file is at the path. unlink, unlike std::filesystem::remove, refuses
// a directory, so a folder in the way is a failure rather than something removed.
bool removeExistingFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// True for a directory too, and false on any stat failure, such as a parent folder that may not be
// searched.
bool fileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

CSqlite3Connect::CSqlite3Connect() = default;

CSqlite3Connect::~CSqlite3Connect() = default;  // the connection closes itself

// The value is kept as well as applied, so a timeout set before the first Create or Open reaches
// the connection when preparedConnection makes it.
void CSqlite3Connect::SetBusyTimeout(std::chrono::milliseconds timeout) {
  m_busyTimeout = timeout;
  if (m_pConnection) m_pConnection->setBusyTimeout(timeout);
}

void CSqlite3Connect::SetWaitObserver(std::function<void()> observer) {
  m_waitObserver = std::move(observer);
  // Passes the member, since the parameter has been moved from by now.
  if (m_pConnection) m_pConnection->setBusyObserver(m_waitObserver);
}

SqliteConnection& CSqlite3Connect::connection() {
  // Tests only that the object exists; Close leaves it in place, so a closed connection passes
  // here.
  if (!m_pConnection) throw platform::SqliteError(platform::SqliteError::kWrapperError, "Database not open");
  return *m_pConnection;
}

// The connection object, made on first use and closed, ready for Create or Open.
SqliteConnection& CSqlite3Connect::preparedConnection() {
  if (!m_pConnection) {
    m_pConnection = std::make_unique<SqliteConnection>();
    m_pConnection->setBusyTimeout(m_busyTimeout);
    m_pConnection->setBusyObserver(m_waitObserver);
  }
  // Cached statements belong to the old handle and go before it closes. Remembered content belongs
  // to the old file: if article 5 was known at data version 2 and the next file also reported 2,
  // contentUnchanged would answer true for its article 5 without reading the row.
  dropCachedStatements();
  m_knownContent.clear();
  m_foundContent.clear();
  m_pConnection->close();
  return *m_pConnection;
}

// The key is the pointer, not the text, so pass constants that outlive the cache; equal text at
// another address is prepared separately. The reference stays valid until dropCachedStatements,
// because adding to a map does not move its entries.
platform::SqliteStatement& CSqlite3Connect::cachedStatement(const char* sql) {
  SqliteConnection& db = connection();
  if (db.handle() != m_statementsHandle) {
    dropCachedStatements();
    m_statementsHandle = db.handle();
  }
  auto found = m_statements.find(sql);
  if (found == m_statements.end()) found = m_statements.emplace(sql, db.prepare(sql)).first;
  return found->second;
}

void CSqlite3Connect::dropCachedStatements() {
  m_statements.clear();
  m_statementsHandle = nullptr;
}

// Replaces a file already at the location and makes no tables; CreateArticleTables or
// CreateBookTables has to follow. The old connection is closed before the file is removed, as it
// may be the same file.
bool CSqlite3Connect::Create(const std::string& location, const std::string&, const std::string&, const std::string&) {
  return orFailure(false, [&] {
    SqliteConnection& db = preparedConnection();
    if (!removeExistingFile(location)) return false;
    db.open(location, SqliteConnection::OpenMode::ReadWriteCreate);
    if (db.execute(kNewFileEncoding) != 0) {
      db.close();
      return false;
    }
    return true;
  });
}

bool CSqlite3Connect::Open(const std::string& location, const std::string&, const std::string&, const std::string&) {
  return orFailure(false, [&] {
    // Runs before the existence check, so an Open that fails has still closed the previous
    // database.
    SqliteConnection& db = preparedConnection();
    if (!fileExists(location)) return false;
    db.open(location, SqliteConnection::OpenMode::ReadWrite);
    return true;
  });
}

bool CSqlite3Connect::Close() {
  return orFailure(false, [&] {
    // No Create or Open has made a connection object yet.
    if (!m_pConnection) return false;
    dropCachedStatements();
    m_knownContent.clear();
    m_foundContent.clear();
    m_pConnection->close();
    return true;
  });
}

// A failing table ends the work at once, and tables already made are not undone here. Indexes are
// each tried: if i2 fails, i1 and i3 are still made, and the result is true for an article file
// but false for a book file.
bool CSqlite3Connect::runSchema(const char* const* tables, size_t tableCount, const char* const* indexes,
                                size_t indexCount, bool indexesRequired) {
  SqliteConnection& db = connection();
  for (size_t i = 0; i < tableCount; ++i) {
    if (db.execute(tables[i]) != 0) return false;
  }
  bool allIndexes = true;
  for (size_t i = 0; i < indexCount; ++i) {
    // The barrier sits inside the loop so that an index that throws counts as not made and the
    // next one still gets its turn.
    bool made = orFailure(false, [&] { return db.execute(indexes[i]) == 0; });
    allIndexes = allIndexes && made;
  }
  return allIndexes || !indexesRequired;
}

bool CSqlite3Connect::CreateArticleTables() {
  return orFailure(false, [&] {
    return runSchema(kArticleTables, std::size(kArticleTables), kArticleIndexes, std::size(kArticleIndexes), false);
  });
}

bool CSqlite3Connect::CreateBookTables() {
  return orFailure(false, [&] {
    return runSchema(kBookTables, std::size(kBookTables), kBookIndexes, std::size(kBookIndexes), true);
  });
}

void CSqlite3Connect::BeginTransaction() {
  // Nodes noted in an earlier batch may have been deleted since, so none may count as stored in
  // this one. A failure to begin is not reported; IsTransactionOpen tells whether the batch is
  // open.
  m_storedInBatch.clear();
  ignoringFailure([&] { connection().execute(database::kBeginWrite); });
}

// A batch whose commit fails is rolled back rather than left open: every later operation
// would otherwise write into a transaction that nobody commits.
bool CSqlite3Connect::CommitTransaction() {
  return orFailure(false, [&] {
    SqliteConnection& db = connection();
    // With no transaction open, as after a begin that failed, the answer is false and no commit is
    // tried.
    return db.inTransaction() && database::commitOrRollBack(db);
  });
}

bool CSqlite3Connect::IsTransactionOpen() const {
  // The object outlives Close, so the handle is tested before the connection is asked about a
  // transaction.
  return m_pConnection && m_pConnection->handle() != nullptr && m_pConnection->inTransaction();
}

void CSqlite3Connect::RollbackTransaction() {
  if (!IsTransactionOpen()) return;
  // A refused rollback must not leave the connection inside the transaction either.
  ignoringFailure([&] { connection().abandonTransaction(); });
}

// The caller receives the only pointer to the new object and has to delete it.
CDatabaseLayer* CreateSqlite3Connect() { return new CSqlite3Connect(); }

bool RegisterSqlite3Connect() { return DatabaseFactory::Instance().Register("sqlite3", CreateSqlite3Connect); }

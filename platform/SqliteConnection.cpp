#include "platform/SqliteConnection.h"

#include "platform/NumberParse.h"
#include "platform/SqliteError.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>
#include <thread>

namespace platform {
namespace {

sqlite3_stmt* compile(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  // prepare_v2 re-prepares by itself when the schema changed under the statement.
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    raiseSqliteError(db, rc);
  }
  return statement;
}

int openFlags(SqliteConnection::OpenMode mode) {
  switch (mode) {
    case SqliteConnection::OpenMode::ReadOnly:
      return SQLITE_OPEN_READONLY;
    case SqliteConnection::OpenMode::ReadOnlyOneThread:
      return SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    case SqliteConnection::OpenMode::ReadWrite:
      return SQLITE_OPEN_READWRITE;
    case SqliteConnection::OpenMode::ReadWriteCreate:
      break;
  }
  return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
}

// SQLite reads some names as something other than a file: "file:..." as a URI with
// options, ":memory:" and "" as databases that never reach the disk. A relative path is
// anchored at "./", so every name given here is the file of that name.
std::filesystem::path plainFileName(const std::filesystem::path& path) {
  return path.is_absolute() ? path : std::filesystem::path(".") / path;
}

}  // namespace

SqliteConnection::~SqliteConnection() {
  // close_v2 never fails for statements still alive: the handle goes when they do.
  if (m_db != nullptr) sqlite3_close_v2(m_db);
}

void SqliteConnection::open(const std::filesystem::path& path, OpenMode mode, Links links) {
  close();
  sqlite3* db = nullptr;
  const int flags = openFlags(mode) | (links == Links::NotFollowed ? SQLITE_OPEN_NOFOLLOW : 0);
  int rc = sqlite3_open_v2(plainFileName(path).c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open still hands back a handle that carries the message.
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw SqliteError(rc, message);
  }
  m_db = db;
  sqlite3_busy_handler(m_db, &SqliteConnection::onBusy, this);
}

void SqliteConnection::close() {
  if (m_db == nullptr) return;
  int rc = sqlite3_close(m_db);
  if (rc != SQLITE_OK) raiseSqliteError(m_db, rc);
  m_db = nullptr;
}

std::filesystem::path SqliteConnection::fileName() const {
  const char* name = sqlite3_db_filename(checkedHandle(), "main");
  return name != nullptr ? std::filesystem::path(name) : std::filesystem::path();
}

bool SqliteConnection::stillAtItsName() const noexcept {
  if (m_db == nullptr) return false;
  int moved = 1;
  return sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved == 0;
}

void SqliteConnection::setBusyTimeout(std::chrono::milliseconds timeout) { m_busyTimeout = timeout; }

int SqliteConnection::onBusy(void* connection, int retries) noexcept {
  return static_cast<SqliteConnection*>(connection)->waitForLock(retries) ? 1 : 0;
}

// SQLite's own busy timeout, with the observer told at each step: short sleeps first (a
// lock is mostly let go soon), then a tenth of a second each. False: give up.
bool SqliteConnection::waitForLock(int retries) noexcept {
  static constexpr int kStepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  const auto now = std::chrono::steady_clock::now();
  if (retries == 0) m_waitStart = now;
  const auto waited = now - m_waitStart;
  if (waited >= m_busyTimeout) return false;
  if (m_busyObserver) {
    try {
      m_busyObserver();
    } catch (...) {
    }
  }
  const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(retries), std::size(kStepsMs) - 1);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_busyTimeout - waited);
  std::this_thread::sleep_for(std::min(std::chrono::milliseconds(kStepsMs[step]), left));
  return true;
}

sqlite3* SqliteConnection::checkedHandle() const {
  if (m_db == nullptr) throw SqliteError(SqliteError::kWrapperError, "Database not open");
  return m_db;
}

int SqliteConnection::execute(const std::string& sql) {
  sqlite3* db = checkedHandle();
  sqlite3_stmt* statement = compile(db, sql);
  if (statement == nullptr) return SQLITE_OK;  // only white space or a comment
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc == SQLITE_ERROR) {
    std::string message = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    throw SqliteError(rc, message);
  }
  sqlite3_finalize(statement);
  return rc;
}

SqliteQuery SqliteConnection::query(const std::string& sql) {
  sqlite3* db = checkedHandle();
  sqlite3_stmt* statement = compile(db, sql);
  if (statement == nullptr) throw SqliteError(SqliteError::kWrapperError, "Empty query");
  return SqliteQuery(db, statement);
}

int SqliteConnection::scalarInt(const std::string& sql) {
  SqliteQuery rows = query(sql);
  if (rows.eof() || rows.columnCount() < 1) {
    throw SqliteError(SqliteError::kWrapperError, "Invalid scalar query");
  }
  return parseLeadingInt(rows.textValue(0));
}

SqliteStatement SqliteConnection::prepare(const std::string& sql) {
  sqlite3* db = checkedHandle();
  sqlite3_stmt* statement = compile(db, sql);
  if (statement == nullptr) throw SqliteError(SqliteError::kWrapperError, "Empty statement");
  return SqliteStatement(db, statement);
}

std::int64_t SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(checkedHandle()); }

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(checkedHandle()) == 0; }

bool SqliteConnection::abandonTransaction() noexcept {
  if (m_db == nullptr) return false;
  if (sqlite3_get_autocommit(m_db) != 0) return true;
  // A rollback takes no lock that another connection could hold, so it does not wait.
  sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
  if (sqlite3_get_autocommit(m_db) != 0) return true;
  sqlite3_close_v2(m_db);
  m_db = nullptr;
  return false;
}

}  // namespace platform

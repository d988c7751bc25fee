/*
 * Binds values to a compiled statement it owns and runs it. Binds go through check(), which turns
 * a refusal into SqliteError; execute() resets the statement after success and failure alike, and
 * SQLite takes new bindings only on a reset statement. Bindings survive that reset, so a later run
 * reuses the value of each position not bound again.
 */
#include "platform/SqliteStatement.h"

#include "platform/SqliteError.h"

#include <sqlite3.h>
#include <utility>

namespace platform {
namespace {
// A non-null pointer for empty values: SQLite stores NULL when handed a null pointer.
const char kEmpty[1] = {0};

// A default-constructed view has a null data pointer, although its size is a valid 0.
const char* nonNull(std::string_view bytes) { return bytes.data() != nullptr ? bytes.data() : kEmpty; }
}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}

SqliteStatement::~SqliteStatement() {
  if (m_statement != nullptr) sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    if (m_statement != nullptr) sqlite3_finalize(m_statement);
    m_db = other.m_db;
    m_statement = std::exchange(other.m_statement, nullptr);
  }
  return *this;
}

void SqliteStatement::check(int resultCode) const {
  if (resultCode != SQLITE_OK) raiseSqliteError(m_db, resultCode);
}

void SqliteStatement::bindText(int position, std::string_view text) {
  check(sqlite3_bind_text64(m_statement, position, nonNull(text), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqliteStatement::bindBlob(int position, std::string_view bytes) {
  check(sqlite3_bind_blob64(m_statement, position, nonNull(bytes), bytes.size(), SQLITE_TRANSIENT));
}

// The binding outlives execute(), so bind this position again before another run once the bytes
// are gone.
void SqliteStatement::bindBlobInPlace(int position, std::string_view bytes) {
  check(sqlite3_bind_blob64(m_statement, position, nonNull(bytes), bytes.size(), SQLITE_STATIC));
}

void SqliteStatement::bindInt(int position, std::int64_t value) {
  check(sqlite3_bind_int64(m_statement, position, value));
}

void SqliteStatement::bindNull(int position) { check(sqlite3_bind_null(m_statement, position)); }

int SqliteStatement::execute() {
  int rc = sqlite3_step(m_statement);
  if (rc != SQLITE_DONE) {
    // Copied before the reset, which can replace the connection's message.
    std::string message = sqlite3_errmsg(m_db);
    sqlite3_reset(m_statement);
    throw SqliteError(rc, message);
  }
  int changed = sqlite3_changes(m_db);
  check(sqlite3_reset(m_statement));
  return changed;
}

}  // namespace platform

#include "platform/SqliteStatement.h"

#include "platform/SqliteError.h"

#include <sqlite3.h>
#include <utility>

namespace platform {
namespace {
// A non-null pointer for empty values: SQLite stores NULL when handed a null pointer.
const char kEmpty[1] = {0};

const char* nonNull(std::string_view bytes) { return bytes.data() != nullptr ? bytes.data() : kEmpty; }
}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

SqliteStatement::~SqliteStatement() {
  if (statement_ != nullptr) sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    if (statement_ != nullptr) sqlite3_finalize(statement_);
    db_ = other.db_;
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

void SqliteStatement::check(int resultCode) const {
  if (resultCode != SQLITE_OK) raiseSqliteError(db_, resultCode);
}

void SqliteStatement::bindText(int position, std::string_view text) {
  check(sqlite3_bind_text64(statement_, position, nonNull(text), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqliteStatement::bindBlob(int position, std::string_view bytes) {
  check(sqlite3_bind_blob64(statement_, position, nonNull(bytes), bytes.size(), SQLITE_TRANSIENT));
}

void SqliteStatement::bindInt(int position, std::int64_t value) {
  check(sqlite3_bind_int64(statement_, position, value));
}

void SqliteStatement::bindNull(int position) { check(sqlite3_bind_null(statement_, position)); }

int SqliteStatement::execute() {
  int rc = sqlite3_step(statement_);
  if (rc != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(statement_);
    throw SqliteError(rc, message);
  }
  int changed = sqlite3_changes(db_);
  check(sqlite3_reset(statement_));
  return changed;
}

}  // namespace platform

#include "platform/SqliteQuery.h"

#include "platform/SqliteError.h"

#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace platform {

SqliteQuery::SqliteQuery(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {
  eof_ = false;
  try {
    step();
  } catch (...) {
    finalize();
    throw;
  }
}

SqliteQuery::~SqliteQuery() { finalize(); }

SqliteQuery::SqliteQuery(SqliteQuery&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)), eof_(std::exchange(other.eof_, true)) {}

SqliteQuery& SqliteQuery::operator=(SqliteQuery&& other) noexcept {
  if (this != &other) {
    finalize();
    db_ = other.db_;
    statement_ = std::exchange(other.statement_, nullptr);
    eof_ = std::exchange(other.eof_, true);
  }
  return *this;
}

void SqliteQuery::finalize() {
  if (statement_ != nullptr) sqlite3_finalize(statement_);
  statement_ = nullptr;
}

void SqliteQuery::step() {
  int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return;
  eof_ = true;
  if (rc != SQLITE_DONE) raiseSqliteError(db_, rc);
}

void SqliteQuery::nextRow() {
  if (eof_) throw SqliteError(SqliteError::kWrapperError, "Query is at its end");
  step();
}

int SqliteQuery::columnCount() const { return statement_ != nullptr ? sqlite3_column_count(statement_) : 0; }

int SqliteQuery::columnIndex(const std::string& name) const {
  for (int i = 0, n = columnCount(); i < n; ++i) {
    const char* columnName = sqlite3_column_name(statement_, i);
    if (columnName != nullptr && name == columnName) return i;
  }
  throw SqliteError(SqliteError::kWrapperError, "Invalid field name requested: " + name);
}

void SqliteQuery::checkRow(int column) const {
  if (eof_) throw SqliteError(SqliteError::kWrapperError, "Query is at its end");
  if (column < 0 || column >= columnCount()) {
    throw SqliteError(SqliteError::kWrapperError, "Invalid field index requested");
  }
}

bool SqliteQuery::isNull(int column) const {
  checkRow(column);
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int SqliteQuery::intValue(int column, int nullValue) const {
  return isNull(column) ? nullValue : sqlite3_column_int(statement_, column);
}

std::string SqliteQuery::textValue(int column) const {
  checkRow(column);
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return std::string();  // NULL, or out of memory converting
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

std::string SqliteQuery::blobValue(int column) const {
  checkRow(column);
  const void* bytes = sqlite3_column_blob(statement_, column);
  int size = sqlite3_column_bytes(statement_, column);
  if (bytes == nullptr || size <= 0) return std::string();
  return std::string(static_cast<const char*>(bytes), static_cast<size_t>(size));
}

int SqliteQuery::intValue(const std::string& name, int nullValue) const {
  return intValue(columnIndex(name), nullValue);
}
std::string SqliteQuery::textValue(const std::string& name) const { return textValue(columnIndex(name)); }
std::string SqliteQuery::blobValue(const std::string& name) const { return blobValue(columnIndex(name)); }

}  // namespace platform

/*
 * Walks the rows of a compiled statement it owns and converts the current row's columns to C++
 * values. The constructor and nextRow() both advance through step(), which marks the end; the
 * value readers pass checkRow() before they ask SQLite for anything. Readers by name find the
 * index first and then call the reader by index.
 */
#include "platform/SqliteQuery.h"

#include "platform/SqliteError.h"

#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace platform {

SqliteQuery::SqliteQuery(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {
  // step() can only set this flag, never clear it, so it has to be false before the first row is
  // fetched.
  m_eof = false;
  try {
    step();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the statement is finalized here.
    finalize();
    throw;
  }
}

SqliteQuery::~SqliteQuery() { finalize(); }

SqliteQuery::SqliteQuery(SqliteQuery&& other) noexcept
    : m_db(other.m_db),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_eof(std::exchange(other.m_eof, true)) {}

SqliteQuery& SqliteQuery::operator=(SqliteQuery&& other) noexcept {
  if (this != &other) {
    finalize();
    m_db = other.m_db;
    m_statement = std::exchange(other.m_statement, nullptr);
    m_eof = std::exchange(other.m_eof, true);
  }
  return *this;
}

void SqliteQuery::finalize() {
  if (m_statement != nullptr) sqlite3_finalize(m_statement);
  m_statement = nullptr;
}

void SqliteQuery::step() {
  int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) return;
  // Set before raising, so a failed step ends the query too and nextRow() cannot step the
  // statement again.
  m_eof = true;
  if (rc != SQLITE_DONE) raiseSqliteError(m_db, rc);
}

void SqliteQuery::nextRow() {
  if (m_eof) throw SqliteError(SqliteError::kWrapperError, "Query is at its end");
  step();
}

int SqliteQuery::columnCount() const { return m_statement != nullptr ? sqlite3_column_count(m_statement) : 0; }

// The match is exact, case included, and the leftmost of several columns with one name wins.
int SqliteQuery::columnIndex(const std::string& name) const {
  for (int i = 0, n = columnCount(); i < n; ++i) {
    const char* columnName = sqlite3_column_name(m_statement, i);
    if (columnName != nullptr && name == columnName) return i;
  }
  throw SqliteError(SqliteError::kWrapperError, "Invalid field name requested: " + name);
}

void SqliteQuery::checkRow(int column) const {
  if (m_eof) throw SqliteError(SqliteError::kWrapperError, "Query is at its end");
  // Of three columns, 0 to 2 pass; -1 and 3 raise.
  if (column < 0 || column >= columnCount()) {
    throw SqliteError(SqliteError::kWrapperError, "Invalid field index requested");
  }
}

bool SqliteQuery::isNull(int column) const {
  checkRow(column);
  return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

bool SqliteQuery::isBlob(int column) const {
  checkRow(column);
  return sqlite3_column_type(m_statement, column) == SQLITE_BLOB;
}

int SqliteQuery::intValue(int column, int nullValue) const {
  // SQLite reads NULL as 0, so another default needs this test first.
  return isNull(column) ? nullValue : sqlite3_column_int(m_statement, column);
}

std::int64_t SqliteQuery::int64Value(int column, std::int64_t nullValue) const {
  return isNull(column) ? nullValue : sqlite3_column_int64(m_statement, column);
}

std::string SqliteQuery::textValue(int column) const {
  checkRow(column);
  // Fetched before the byte count, because the conversion to UTF-8 can change the length.
  const unsigned char* text = sqlite3_column_text(m_statement, column);
  if (text == nullptr) return std::string();  // NULL, or out of memory converting
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(m_statement, column)));
}

std::string SqliteQuery::blobValue(int column) const { return std::string(blobView(column)); }

std::string_view SqliteQuery::blobView(int column) const {
  checkRow(column);
  const void* bytes = sqlite3_column_blob(m_statement, column);
  int size = sqlite3_column_bytes(m_statement, column);
  // A zero-length blob comes with a null pointer, so it reads the same as NULL: an empty view.
  if (bytes == nullptr || size <= 0) return {};
  return std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(size));
}

int SqliteQuery::intValue(const std::string& name, int nullValue) const {
  return intValue(columnIndex(name), nullValue);
}
std::int64_t SqliteQuery::int64Value(const std::string& name, std::int64_t nullValue) const {
  return int64Value(columnIndex(name), nullValue);
}
std::string SqliteQuery::textValue(const std::string& name) const { return textValue(columnIndex(name)); }
std::string SqliteQuery::blobValue(const std::string& name) const { return blobValue(columnIndex(name)); }
std::string_view SqliteQuery::blobView(const std::string& name) const { return blobView(columnIndex(name)); }

}  // namespace platform

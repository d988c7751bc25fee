#pragma once
// The rows of one query, read one at a time with columns picked by name. The query
// stands on a row (or at its end) from the start; nextRow() moves on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteQuery {
 public:
  SqliteQuery(sqlite3* db, sqlite3_stmt* statement);  // takes ownership; steps to the first row
  ~SqliteQuery();
  SqliteQuery(SqliteQuery&& other) noexcept;
  SqliteQuery& operator=(SqliteQuery&& other) noexcept;
  SqliteQuery(const SqliteQuery&) = delete;
  SqliteQuery& operator=(const SqliteQuery&) = delete;

  bool eof() const { return m_eof; }
  void nextRow();

  int columnCount() const;
  // The index of the named column; raises when no column has that name.
  int columnIndex(const std::string& name) const;
  bool isNull(int column) const;
  bool isBlob(int column) const;

  // NULL reads as the given default, or as the empty text or value.
  int intValue(int column, int nullValue = 0) const;
  int intValue(const std::string& name, int nullValue = 0) const;
  // The whole 64-bit integer, where intValue keeps only the low 32 bits.
  std::int64_t int64Value(int column, std::int64_t nullValue = 0) const;
  std::int64_t int64Value(const std::string& name, std::int64_t nullValue = 0) const;
  std::string textValue(int column) const;  // UTF-8, whatever the file's encoding
  std::string textValue(const std::string& name) const;
  std::string blobValue(int column) const;  // the stored bytes, zero bytes included
  std::string blobValue(const std::string& name) const;
  // The stored bytes where SQLite holds them, without a copy: valid until the query moves
  // to another row or ends.
  std::string_view blobView(int column) const;
  std::string_view blobView(const std::string& name) const;

 private:
  void step();
  void checkRow(int column) const;
  void finalize();
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_statement = nullptr;
  bool m_eof = true;
};

}  // namespace platform

#pragma once
// A compiled statement that takes bound values by position (from 1) and is run once or
// many times. Values are copied by SQLite when bound, except by bindBlobInPlace.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* statement);  // takes ownership
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Text is UTF-8; SQLite converts it to the file's encoding. An empty text is stored
  // as '' (never NULL), an empty blob as a zero-length blob (never NULL).
  void bindText(int position, std::string_view text);
  void bindBlob(int position, std::string_view bytes);
  // The same without a copy: SQLite reads the caller's bytes, which must stay alive and
  // unchanged until the next execute() has returned (large content is not doubled).
  void bindBlobInPlace(int position, std::string_view bytes);
  void bindInt(int position, std::int64_t value);
  void bindNull(int position);

  // Runs the statement to its end and resets it for another run; answers the number of
  // rows it changed. Any result but SQLITE_DONE raises.
  int execute();

 private:
  void check(int resultCode) const;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_statement = nullptr;
};

}  // namespace platform

#pragma once
// The one error type of the SQLite wrapper: SQLite's result code and message, or the
// wrapper's own code for its own errors ("Database not open", "Invalid scalar query").

#include <stdexcept>
#include <string>

struct sqlite3;

namespace platform {

class SqliteError : public std::runtime_error {
 public:
  // Code of errors raised by the wrapper itself rather than by SQLite.
  static constexpr int kWrapperError = 1000;

  SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}

  int code() const noexcept { return m_code; }

 private:
  int m_code;
};

}  // namespace platform

namespace platform {

// Raises SqliteError with the given result code and the connection's current message
// (SQLite's generic text for the code when there is no connection).
[[noreturn]] void raiseSqliteError(sqlite3* db, int resultCode);

}  // namespace platform

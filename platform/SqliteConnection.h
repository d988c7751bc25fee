#pragma once
// A thin owner of one SQLite connection. Statements run through it either as plain
// statements (execute), as row-reading queries (query, scalarInt) or as compiled
// statements with bound values (prepare). Every failure raises SqliteError, except the
// outcome code that execute() hands back for statements that ran but did not succeed.

#include "platform/FolderListing.h"
#include "platform/SqliteQuery.h"
#include "platform/SqliteStatement.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

struct sqlite3;

namespace platform {

class SqliteConnection {
 public:
  // ReadOnlyOneThread: read-only, and used on one thread only, so SQLite takes no lock of its
  // own around each call on the connection.
  enum class OpenMode { ReadOnly, ReadOnlyOneThread, ReadWrite, ReadWriteCreate };

  // How long a statement waits for a lock another connection holds.
  static constexpr std::chrono::milliseconds kDefaultBusyTimeout{60000};

  SqliteConnection() = default;
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Opens the file (closing an earlier one first) and applies the busy timeout. The path
  // always names a file: never a URI, an in-memory or a temporary database. With links not
  // followed, a path that is a symbolic link fails to open (a program's own database,
  // which a link must not lead elsewhere).
  // On failure the connection is closed and SqliteError carries SQLite's reason.
  void open(const std::filesystem::path& path, OpenMode mode = OpenMode::ReadWriteCreate,
            Links links = Links::Followed);
  // Closes the connection; closing a closed connection does nothing. Every query and
  // statement of this connection must have been destroyed first.
  void close();
  bool isOpen() const { return m_db != nullptr; }
  // The full path of the open file, as SQLite resolved it.
  std::filesystem::path fileName() const;
  // SQLite's own answer to whether the name the file was opened by still leads to the file
  // this connection has open. False once the file was moved away, replaced or deleted, and
  // when it cannot be told (a closed connection, a file system that cannot say).
  bool stillAtItsName() const noexcept;

  // Applies now (when open) and to every later open.
  void setBusyTimeout(std::chrono::milliseconds timeout);
  // Called while a statement waits for a lock another connection holds: as the wait starts
  // and then every tenth of a second or so until the lock is taken or the busy timeout
  // ends. It runs on the thread of the statement, inside SQLite: it must not use this
  // connection, and what it throws is dropped.
  using BusyObserver = std::function<void()>;
  void setBusyObserver(BusyObserver observer) { m_busyObserver = std::move(observer); }

  // Runs a statement that yields no rows to use. Raises for a statement that cannot be
  // prepared and for SQLITE_ERROR; otherwise answers SQLite's outcome: 0 (SQLITE_OK) on
  // success, another primary result code (SQLITE_BUSY, SQLITE_CONSTRAINT...) on failure.
  int execute(const std::string& sql);
  // Runs a query and stands on its first row (or at its end).
  SqliteQuery query(const std::string& sql);
  // The first column of the first row as an integer, read with the lenient integer rule;
  // "Invalid scalar query" when the query yields no row or no column.
  int scalarInt(const std::string& sql);
  // Compiles a statement for binding and running, possibly many times.
  SqliteStatement prepare(const std::string& sql);

  std::int64_t lastInsertRowId() const;
  // True between a BEGIN (or an outermost SAVEPOINT) and its end.
  bool inTransaction() const;
  // Ends the open transaction with a full ROLLBACK. When even that leaves the connection
  // inside the transaction, the connection is closed (the transaction is then rolled back
  // once its last statement is gone), so that later statements fail with "Database not
  // open" rather than write into a transaction that nobody will commit. True when the
  // connection is open and outside any transaction afterwards.
  bool abandonTransaction() noexcept;

  sqlite3* handle() const { return m_db; }

 private:
  sqlite3* checkedHandle() const;
  static int onBusy(void* connection, int retries) noexcept;
  bool waitForLock(int retries) noexcept;
  sqlite3* m_db = nullptr;
  std::chrono::milliseconds m_busyTimeout = kDefaultBusyTimeout;
  BusyObserver m_busyObserver;
  std::chrono::steady_clock::time_point m_waitStart;
};

}  // namespace platform

#pragma once
// A savepoint held for the life of a scope: it nests inside an open transaction and acts
// as a transaction of its own outside one. Unless release() succeeded, the destructor
// undoes everything done since it was set.
//
// Outside a transaction it begins one IMMEDIATE, so that a write lock another process
// holds is met at the start, before anything changed. When that transaction's commit
// fails (a reader elsewhere keeps the lock), the destructor ends it with a full ROLLBACK:
// the connection is never left inside a transaction that nobody will commit.

#include <string>

namespace platform {

class SqliteConnection;

class SqliteSavepoint {
 public:
  // Sets the savepoint; raises when it cannot be set. The name must be a plain identifier.
  SqliteSavepoint(SqliteConnection& connection, std::string name);
  ~SqliteSavepoint();
  SqliteSavepoint(const SqliteSavepoint&) = delete;
  SqliteSavepoint& operator=(const SqliteSavepoint&) = delete;

  // Keeps the changes (commits them when the savepoint is outermost); raises on failure,
  // and the destructor then undoes them.
  void release();

 private:
  void rollBack() noexcept;
  SqliteConnection& m_connection;
  std::string m_name;
  bool m_outermost = false;  // the savepoint began the transaction itself
  bool m_released = false;
};

}  // namespace platform

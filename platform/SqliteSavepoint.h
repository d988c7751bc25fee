#pragma once
// A savepoint held for the life of a scope: it nests inside an open transaction and acts
// as a transaction of its own outside one. Unless release() succeeded, the destructor
// undoes everything done since it was set.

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
  bool m_released = false;
};

}  // namespace platform

#pragma once
// A read transaction held for the life of a scope: every read made through the connection
// within it sees the file as the first of them found it, and the connection's shared lock
// is kept until the scope ends.
//
// Outside a transaction it begins a DEFERRED one, which asks for no write lock: the first
// read takes the shared lock. Inside a transaction it does nothing, since the open one
// already holds what was read (and its own changes, which only this connection sees).

namespace platform {

class SqliteConnection;

class SqliteReadTransaction {
 public:
  explicit SqliteReadTransaction(SqliteConnection& connection);  // raises when BEGIN fails
  ~SqliteReadTransaction();  // ends the transaction it began; nothing was written, so nothing is lost
  SqliteReadTransaction(const SqliteReadTransaction&) = delete;
  SqliteReadTransaction& operator=(const SqliteReadTransaction&) = delete;

  // False when the connection was inside a transaction of its own already.
  bool began() const { return m_began; }

 private:
  SqliteConnection& m_connection;
  bool m_began = false;
};

}  // namespace platform

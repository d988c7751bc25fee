#include "platform/SqliteReadTransaction.h"

#include "platform/SqliteConnection.h"
#include "platform/SqliteError.h"

namespace platform {

SqliteReadTransaction::SqliteReadTransaction(SqliteConnection& connection) : m_connection(connection) {
  if (m_connection.inTransaction()) return;
  const int rc = m_connection.execute("BEGIN DEFERRED;");
  if (rc != 0) throw SqliteError(rc, "Statement failed: BEGIN DEFERRED;");
  m_began = true;
}

SqliteReadTransaction::~SqliteReadTransaction() {
  // A rollback of a transaction that only read takes no lock, so it never waits.
  if (m_began) m_connection.abandonTransaction();
}

}  // namespace platform

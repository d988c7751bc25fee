#include "platform/SqliteSavepoint.h"

#include "platform/SqliteConnection.h"
#include "platform/SqliteError.h"

#include <utility>

namespace platform {
namespace {
void executeOrRaise(SqliteConnection& connection, const std::string& sql) {
  int rc = connection.execute(sql);
  if (rc != 0) throw SqliteError(rc, "Statement failed: " + sql);
}
}  // namespace

SqliteSavepoint::SqliteSavepoint(SqliteConnection& connection, std::string name)
    : m_connection(connection), m_name(std::move(name)), m_outermost(!connection.inTransaction()) {
  executeOrRaise(m_connection, m_outermost ? "BEGIN IMMEDIATE;" : "SAVEPOINT " + m_name + ";");
}

SqliteSavepoint::~SqliteSavepoint() {
  if (!m_released) rollBack();
}

void SqliteSavepoint::release() {
  executeOrRaise(m_connection, m_outermost ? "COMMIT;" : "RELEASE " + m_name + ";");
  m_released = true;
}

void SqliteSavepoint::rollBack() noexcept {
  try {
    // After a full disk, an I/O error, a lock time-out and the like SQLite may already
    // have rolled back the whole transaction, savepoint included: nothing is left to undo.
    if (!m_connection.isOpen() || !m_connection.inTransaction()) return;
    if (m_outermost) {
      // Not ROLLBACK TO and RELEASE: that RELEASE would be a second commit, waiting
      // again for the lock the first one could not get.
      m_connection.abandonTransaction();
      return;
    }
    m_connection.execute("ROLLBACK TO " + m_name + ";");
    m_connection.execute("RELEASE " + m_name + ";");
  } catch (const std::exception&) {
    // Nothing more can be undone here; the caller already reports the failure.
  }
}

}  // namespace platform

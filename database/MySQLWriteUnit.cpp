#include "database/MySQLWriteUnit.h"

#include <mysql++/mysql++.h>

namespace database {

namespace {

// Units do not nest, so one name serves every unit of a connection.
const char kSavepoint[] = "SAVEPOINT qv_write_unit;";
const char kRollbackToSavepoint[] = "ROLLBACK TO SAVEPOINT qv_write_unit;";
const char kReleaseSavepoint[] = "RELEASE SAVEPOINT qv_write_unit;";

}  // namespace

MySQLWriteUnit::MySQLWriteUnit(mysqlpp::Connection& connection, bool withinBatch) : m_connection(connection) {
  if (withinBatch)
    m_connection.query().exec(kSavepoint);
  else
    m_own = std::make_unique<mysqlpp::Transaction>(m_connection, false);
}

// The transaction's own destructor rolls back what was not committed.
MySQLWriteUnit::~MySQLWriteUnit() {
  if (m_committed || m_own) return;
  try {
    m_connection.query().exec(kRollbackToSavepoint);
  } catch (...) {
  }
}

void MySQLWriteUnit::commit() {
  if (m_own)
    m_own->commit();
  else
    m_connection.query().exec(kReleaseSavepoint);
  m_committed = true;
}

}  // namespace database

#include "database/BatchTransaction.h"

#include "database/CDatabaseLayer.h"

namespace database {

BatchTransaction::BatchTransaction(CDatabaseLayer& database) : m_database(database) { m_database.BeginTransaction(); }

BatchTransaction::~BatchTransaction() {
  if (!m_ended) end();
}

bool BatchTransaction::isOpen() const { return m_database.IsTransactionOpen(); }

bool BatchTransaction::end() {
  m_ended = true;
  m_database.CommitTransaction();
  if (!m_database.IsTransactionOpen()) return true;
  m_database.RollbackTransaction();
  return false;
}

}  // namespace database

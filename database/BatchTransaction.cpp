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
  if (m_database.CommitTransaction()) return true;
  // A back end that kept the refused transaction open still gives it up here.
  m_database.RollbackTransaction();
  return false;
}

void BatchTransaction::rollBack() {
  m_ended = true;
  m_database.RollbackTransaction();
}

}  // namespace database

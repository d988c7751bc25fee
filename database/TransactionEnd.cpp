/*
 * Sends the commit and undoes the transaction on any result but SQLITE_OK, so the caller gets a
 * plain yes or no.
 */
#include "database/TransactionEnd.h"

#include "database/ErrorBarrier.h"
#include "platform/SqliteConnection.h"

#include <sqlite3.h>

namespace database {

bool commitOrRollBack(platform::SqliteConnection& connection, int* resultCode) {
  const int code = orFailure(SQLITE_ERROR, [&] { return connection.execute("commit transaction;"); });
  // Stored before the rollback, so the caller sees the commit's own code.
  if (resultCode) *resultCode = code;
  const bool committed = code == SQLITE_OK;
  if (!committed) connection.abandonTransaction();
  return committed;
}

}  // namespace database

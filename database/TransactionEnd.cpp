#include "database/TransactionEnd.h"

#include "database/ErrorBarrier.h"
#include "platform/SqliteConnection.h"

namespace database {

bool commitOrRollBack(platform::SqliteConnection& connection) {
  bool committed = orFailure(false, [&] { return connection.execute("commit transaction;") == 0; });
  if (!committed) connection.abandonTransaction();
  return committed;
}

}  // namespace database

/*
 * Throws SqliteError with the connection's latest message, so call it before using that connection
 * again.
 */
#include "platform/SqliteError.h"

#include <sqlite3.h>

namespace platform {

void raiseSqliteError(sqlite3* db, int resultCode) {
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
  throw SqliteError(resultCode, message != nullptr ? message : "");
}

}  // namespace platform

#include "database/CSqlite3Connect.h"
#include "database/DatabaseFactory.h"
#include "database/MySQLBackEnd.h"

void RegisterDatabaseBackEnds() {
  // Server back ends register before the file back end.
  RegisterMySQLConnect();
  RegisterSqlite3Connect();
}

// Runs the registration before main. The linker would drop this unreferenced object
// from the static library, so qv_database asks every program to keep this symbol.
extern "C" {
extern const bool qvDatabaseBackEndsRegistered;
const bool qvDatabaseBackEndsRegistered = (RegisterDatabaseBackEnds(), true);
}

// A program that links the MySQL back end (the tests) uses it in place of the module. The
// linker would drop this unreferenced object from the static library, so
// qv_database_mysql asks every program linking it to keep this symbol.

#include "database/MySQLBackEnd.h"

extern "C" {
extern const bool qvMySQLBackEndLinked;
const bool qvMySQLBackEndLinked = (database::useLinkedMySQLBackEnd(&database::mysqlBackEndEntries()), true);
}

// The one symbol the MySQL back end's module exports; the program finds it by name
// (database::kMySQLModuleEntry) after loading the module.

#include "database/MySQLBackEnd.h"

extern "C" __attribute__((visibility("default"))) const database::MySQLBackEnd* qvMySQLBackEnd() {
  return &database::mysqlBackEndEntries();
}

/*
 * Hands out one shared table of back-end functions and turns their results into the program's own
 * errors. Listing databases and making a connection both fetch the table first. The former throws
 * on failure; the latter reports to the default sink and returns null.
 */
#include "database/MySQLBackEnd.h"

#include "database/DatabaseFactory.h"
#include "platform/LibraryLoader.h"

#include <stdexcept>

namespace database {

namespace {

platform::ModuleTable<MySQLBackEnd>& backEndTable() {
  // Built on first use: a linked back end registers from another file's static initializer, which
  // may run before this file's own.
  static platform::ModuleTable<MySQLBackEnd> table(kMySQLModuleName, kMySQLModuleEntry, kMySQLBackEndVersion);
  return table;
}

}  // namespace

const MySQLBackEnd* mysqlBackEnd(std::string& error) { return backEndTable().get(error); }

void useLinkedMySQLBackEnd(const MySQLBackEnd* backEnd) { backEndTable().useLinked(backEnd); }

std::string mysqlBackEndLoadFailure(const std::string& reason) {
  return "The MySQL back end could not be loaded: " + reason;
}

std::vector<std::string> listServerDatabases(const MySQLLogin& login, const MySQLTimeouts& timeouts) {
  std::string error;
  const MySQLBackEnd* backEnd = mysqlBackEnd(error);
  if (!backEnd) throw std::runtime_error(mysqlBackEndLoadFailure(error));
  std::vector<std::string> names;
  // The entry throws nothing, so exceptions are raised here: a failed ping carries no text, while
  // `failed` leaves its reason in `error`.
  switch (backEnd->listDatabases(login, timeouts, names, error)) {
    case ServerListOutcome::listed:
      return names;
    case ServerListOutcome::pingFailed:
      throw MySQLPingFailed{};
    case ServerListOutcome::failed:
      break;
  }
  throw std::runtime_error(error);
}

}  // namespace database

CDatabaseLayer* CreateMySQLConnect() {
  std::string error;
  const database::MySQLBackEnd* backEnd = database::mysqlBackEnd(error);
  if (!backEnd) {
    database::reportToDefaultErrorSink(database::mysqlBackEndLoadFailure(error));
    return nullptr;
  }
  CDatabaseLayer* connection = backEnd->newConnection(&database::reportToDefaultErrorSink);
  // newConnection gives null without a reason, hence the fixed text.
  if (!connection) database::reportToDefaultErrorSink("The MySQL back end could not make a connection.");
  return connection;
}

bool RegisterMySQLConnect() { return DatabaseFactory::Instance().Register("mysql", CreateMySQLConnect); }

#include "database/MySQLBackEnd.h"

#include "database/DatabaseFactory.h"
#include "platform/LibraryLoader.h"

#include <mutex>
#include <stdexcept>

namespace database {

namespace {

struct BackEndSlot {
  std::mutex mutex;
  const MySQLBackEnd* backEnd = nullptr;  // linked, or loaded from the module
};

BackEndSlot& backEndSlot() {
  static BackEndSlot slot;
  return slot;
}

// The module stays loaded once opened: the connections it made live in its code.
const MySQLBackEnd* loadModule(std::string& error) {
  return platform::loadModuleTableBesideProgram<MySQLBackEnd>(kMySQLModuleName, kMySQLModuleEntry, kMySQLBackEndVersion,
                                                              error);
}

}  // namespace

const MySQLBackEnd* mysqlBackEnd(std::string& error) {
  BackEndSlot& slot = backEndSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  error.clear();
  if (!slot.backEnd) slot.backEnd = loadModule(error);
  return slot.backEnd;
}

void useLinkedMySQLBackEnd(const MySQLBackEnd* backEnd) {
  BackEndSlot& slot = backEndSlot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.backEnd = backEnd;
}

std::string mysqlBackEndLoadFailure(const std::string& reason) {
  return "The MySQL back end could not be loaded: " + reason;
}

std::vector<std::string> listServerDatabases(const MySQLLogin& login, const MySQLTimeouts& timeouts) {
  std::string error;
  const MySQLBackEnd* backEnd = mysqlBackEnd(error);
  if (!backEnd) throw std::runtime_error(mysqlBackEndLoadFailure(error));
  std::vector<std::string> names;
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
  if (!connection) database::reportToDefaultErrorSink("The MySQL back end could not make a connection.");
  return connection;
}

bool RegisterMySQLConnect() { return DatabaseFactory::Instance().Register("mysql", CreateMySQLConnect); }

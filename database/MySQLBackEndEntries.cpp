// The back end's table of entry points, the same for the module and for a program that
// links the back end. Nothing may leave an entry as an exception: the program and the
// module do not share the library's exception types.

#include "database/CMySQLConnect.h"
#include "database/MySQLBackEnd.h"

#include <exception>

namespace database {

namespace {

CDatabaseLayer* newConnection(ErrorReport defaultReport) noexcept {
  try {
    return new CMySQLConnect(defaultReport);
  } catch (...) {
    return nullptr;
  }
}

ServerListOutcome listDatabases(const MySQLLogin& login, const MySQLTimeouts& timeouts, std::vector<std::string>& names,
                                std::string& error) noexcept {
  try {
    names = listMySQLDatabases(login, timeouts);
    return ServerListOutcome::listed;
  } catch (const MySQLPingFailed&) {
    return ServerListOutcome::pingFailed;
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "The MySQL client failed for an unknown reason.";
  }
  return ServerListOutcome::failed;
}

const MySQLBackEnd kEntries{kMySQLBackEndVersion, newConnection, listDatabases};

}  // namespace

const MySQLBackEnd& mysqlBackEndEntries() { return kEntries; }

}  // namespace database

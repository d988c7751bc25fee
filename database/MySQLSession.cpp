#include "database/MySQLSession.h"

#include "database/StatementText.h"

#include <mysql++/dbdriver.h>
#include <mysql++/mysql++.h>
#include <stdexcept>

namespace database {

namespace {

const char kUtf8Charset[] = "utf8mb4";
const char kMakeSessionStrict[] = "SET SESSION sql_mode = CONCAT_WS(',', @@SESSION.sql_mode, 'STRICT_ALL_TABLES')";
const char kShowDatabases[] = "show databases;";
const char kSetLockWait[] = "SET SESSION innodb_lock_wait_timeout = %1%";

unsigned wholeSeconds(std::chrono::seconds value) { return static_cast<unsigned>(value.count()); }

// MySQL++ closes its client handle only when it counts as connected, and gives no way to
// reach the handle; after a failed connect the memory the client library took for it stays
// until the next connect overwrites it. An explicit instantiation may name a private member,
// so this names the driver's handle to close it.
template <typename Tag, typename Tag::type Member>
struct ExposedMember {
  friend typename Tag::type memberOf(Tag) { return Member; }
};
struct DriverHandle {
  using type = MYSQL mysqlpp::DBDriver::*;
  friend type memberOf(DriverHandle);
};
template struct ExposedMember<DriverHandle, &mysqlpp::DBDriver::mysql_>;

// Frees what a failed connect left in the client handle. The driver starts every connect
// from a fresh handle, so the connection can be used again; its error text stays readable.
void releaseFailedConnect(mysqlpp::Connection& connection) {
  if (connection.connected()) return;
  ::mysql_close(&(connection.driver()->*memberOf(DriverHandle{})));
}

}  // namespace

void prepareMySQLConnection(mysqlpp::Connection& connection, const MySQLTimeouts& timeouts) {
  connection.set_option(new mysqlpp::SetCharsetNameOption(kUtf8Charset));
  connection.set_option(new mysqlpp::ConnectTimeoutOption(wholeSeconds(timeouts.connect)));
  connection.set_option(new mysqlpp::ReadTimeoutOption(wholeSeconds(timeouts.read)));
  connection.set_option(new mysqlpp::WriteTimeoutOption(wholeSeconds(timeouts.write)));
}

void requireNoZeroByte(const std::string& text, const char* what) {
  if (text.find('\0') != std::string::npos) throw std::invalid_argument(std::string(what) + " holds a zero byte");
}

void connectMySQL(mysqlpp::Connection& connection, const MySQLLogin& login, const std::string& database,
                  const MySQLTimeouts& timeouts) {
  requireNoZeroByte(login.host, "The server address");
  requireNoZeroByte(login.user, "The user name");
  requireNoZeroByte(login.password, "The password");
  requireNoZeroByte(database, "The database name");
  prepareMySQLConnection(connection, timeouts);
  // An empty database name must reach the library as null: "" would select nothing and fail.
  try {
    if (!connection.connect(database.empty() ? nullptr : database.c_str(), login.host.c_str(), login.user.c_str(),
                            login.password.c_str(), login.port))
      releaseFailedConnect(connection);
  } catch (...) {
    releaseFailedConnect(connection);
    throw;
  }
  makeMySQLSessionStrict(connection);
  if (timeouts.lockWait) connection.query().exec(statementText(kSetLockWait, timeouts.lockWait->count()));
}

void makeMySQLSessionStrict(mysqlpp::Connection& connection) {
  mysqlpp::Query query = connection.query();
  query.exec(kMakeSessionStrict);
}

std::string quotedMySQLIdentifier(const std::string& name) {
  std::string quoted = "`";
  for (char c : name) {
    if (c == '`') quoted += '`';
    quoted += c;
  }
  quoted += '`';
  return quoted;
}

std::string quotedMySQLValue(mysqlpp::Connection& connection, const std::string& text) {
  std::string escaped;
  connection.query().escape_string(&escaped, text.data(), text.size());
  return "'" + escaped + "'";
}

std::vector<std::string> listMySQLDatabases(const MySQLLogin& login, const MySQLTimeouts& timeouts) {
  mysqlpp::Connection connection(true);
  connectMySQL(connection, login, {}, timeouts);
  if (!connection.ping()) throw MySQLPingFailed{};
  mysqlpp::StoreQueryResult rows = connection.query().store(kShowDatabases);
  std::vector<std::string> names;
  for (const mysqlpp::Row& row : rows) {
    const mysqlpp::String& name = row["Database"];
    names.emplace_back(name.data(), name.length());
  }
  connection.disconnect();
  return names;
}

}  // namespace database

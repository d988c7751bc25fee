#pragma once
// The connection set-up every MySQL session of this program shares: UTF-8 text in transit
// (utf8mb4), time-outs so that a dead server never hangs the program, and a strict SQL mode
// so that a value too long for its column fails instead of being cut.
// The functions throw MySQL++'s exceptions.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mysqlpp {
class Connection;
}

namespace database {

struct MySQLTimeouts {
  std::chrono::seconds connect{10};
  std::chrono::seconds read{60};
  std::chrono::seconds write{60};
  // How long a statement waits for a row lock another session holds before it fails
  // (MariaDB's error 1205); unset: the server's own setting. Keep it below `read`, or the
  // client gives up on the server first and the connection is lost.
  std::optional<std::chrono::seconds> lockWait;
};

// Where and as whom to connect. The host may be a name, "host:port", or a Unix socket path;
// "localhost" means the client's default socket. Port 0 means the client's default.
struct MySQLLogin {
  std::string host;
  unsigned port = 0;
  std::string user;
  std::string password;  // used for the connect only
};

// Queues the character set and the time-outs. The library applies queued options at the next
// connect only, and a reconnect starts from a fresh handle: call this before every connect.
void prepareMySQLConnection(mysqlpp::Connection& connection, const MySQLTimeouts& timeouts = {});

// Connects (database may be empty: none selected) after prepareMySQLConnection, then makes
// the session strict and gives it the lock wait when one is set. Throws on failure, also for a login text holding a
// zero byte.
void connectMySQL(mysqlpp::Connection& connection, const MySQLLogin& login, const std::string& database,
                  const MySQLTimeouts& timeouts = {});

// The client library takes names and the login as C strings: a zero byte would cut them
// silently, so such a text is refused (std::invalid_argument naming `what`).
void requireNoZeroByte(const std::string& text, const char* what);

// Adds STRICT_ALL_TABLES to the session's sql_mode, keeping the server's other modes.
void makeMySQLSessionStrict(mysqlpp::Connection& connection);

// `name` as a quoted identifier: enclosed in backquotes, each backquote inside doubled.
std::string quotedMySQLIdentifier(const std::string& name);

// The text as a single-quoted SQL string value, escaped by the connection (its character set).
std::string quotedMySQLValue(mysqlpp::Connection& connection, const std::string& text);

// Every database the server lists for the login, system schemas included, in the server's
// order. Throws MySQL++'s exceptions; a failed ping after connecting throws
// MySQLPingFailed.
std::vector<std::string> listMySQLDatabases(const MySQLLogin& login, const MySQLTimeouts& timeouts = {});

struct MySQLPingFailed {};

}  // namespace database

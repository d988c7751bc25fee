#pragma once
// The MySQL back end as the program reaches it: one table of entry points. The back end
// (MySQL++ over the MariaDB client) is a module beside the program, loaded the first time
// a MySQL connection or a server's list of databases is asked for, so that a start-up that
// never talks to a server never loads those libraries. A program that links the back end
// itself (qv_database_mysql) uses that one instead of the module.
//
// The module keeps no state of the program's: a connection it makes reports through the
// program's default error sink, handed in as a function.

#include "database/CDatabaseLayer.h"
#include "database/ErrorSink.h"
#include "database/MySQLSession.h"

#include <string>
#include <vector>

namespace database {

// The module's file name beside the program, and the C function it exports that gives
// its table (const MySQLBackEnd* (*)()).
inline constexpr char kMySQLModuleName[] = "libqvmysql.so";
inline constexpr char kMySQLModuleEntry[] = "qvMySQLBackEnd";
// Raised whenever the table below changes: a module of another version is refused.
inline constexpr int kMySQLBackEndVersion = 2;

enum class ServerListOutcome { listed, pingFailed, failed };

struct MySQLBackEnd {
  int version;
  // A new back end, not yet connected, whose failures go to `defaultReport` unless it is
  // given a sink of its own; null when none could be made.
  CDatabaseLayer* (*newConnection)(ErrorReport defaultReport) noexcept;
  // listMySQLDatabases without exceptions: the names, or why they could not be listed.
  ServerListOutcome (*listDatabases)(const MySQLLogin& login, const MySQLTimeouts& timeouts,
                                     std::vector<std::string>& names, std::string& error) noexcept;
};

// The back end's own table; defined by the back end's code (module or linked).
const MySQLBackEnd& mysqlBackEndEntries();

// The linked back end if the program has one, else the module's, loaded once. Null, with
// the reason in `error`, when the module is missing, does not load or is of another
// version; a later call tries again.
const MySQLBackEnd* mysqlBackEnd(std::string& error);

// Makes mysqlBackEnd give `backEnd` without loading anything; run by a program that links
// the back end, before main.
void useLinkedMySQLBackEnd(const MySQLBackEnd* backEnd);

// The message a user sees when the back end cannot be loaded, with the reason.
std::string mysqlBackEndLoadFailure(const std::string& reason);

// As listMySQLDatabases, through the back end: throws MySQLPingFailed, or
// std::runtime_error with the library's text or the load failure.
std::vector<std::string> listServerDatabases(const MySQLLogin& login, const MySQLTimeouts& timeouts = {});

}  // namespace database

// The creator registered under "mysql": a new back end, not yet connected. When the back
// end cannot be loaded or made, the reason goes to the default error sink and the result
// is null.
CDatabaseLayer* CreateMySQLConnect();
// Registers "mysql" in DatabaseFactory; false when the name was taken already.
bool RegisterMySQLConnect();

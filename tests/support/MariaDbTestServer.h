#pragma once
// The throwaway MariaDB server that the test run starts once (the ctest fixture "mariadb",
// tests/support/mariadb-test-server.sh). Tests that use it need FIXTURES_REQUIRED mariadb.

#include <string>

namespace qvtest {

struct MariaDbTestLogin {
  std::string socket;  // the Unix socket path; MySQL++ takes it as the location
  unsigned port = 0;   // the same server on 127.0.0.1
  std::string user;
  std::string password;
};

// The running test server's login; fails the process with a message when none runs.
const MariaDbTestLogin& mariaDbTestServer();

// A database name no other test case uses (cases run in parallel processes).
std::string uniqueDatabaseName(const std::string& hint);

// Runs SQL with the mariadb client as the test user, in `database` when given; the output
// in raw batch form without column names (tab-separated fields, one row a line, nothing
// escaped).
std::string mariaDbClient(const std::string& sql, const std::string& database = {});

// Runs SQL as the server's root (by the socket), for what the test user may not do: making
// logins with fewer rights, setting the server's global variables. Output as mariaDbClient's.
std::string mariaDbAdminClient(const std::string& sql);

}  // namespace qvtest

#include "tests/support/MariaDbTestServer.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace qvtest {

namespace {

const char kServerFolder[] = QV_MARIADB_FOLDER;

MariaDbTestLogin readLogin() {
  MariaDbTestLogin login;
  login.socket = std::string(kServerFolder) + "/s";
  std::ifstream port(std::string(kServerFolder) + "/port");
  std::ifstream credentials(std::string(kServerFolder) + "/login");
  if (!(port >> login.port) || !std::getline(credentials, login.user) || !std::getline(credentials, login.password)) {
    std::cerr << "No MariaDB test server runs in " << kServerFolder
              << "; run the test through ctest (fixture mariadb_server_start).\n";
    std::abort();
  }
  return login;
}

// Single quotes for the shell, each quote inside closed, escaped and reopened.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

const MariaDbTestLogin& mariaDbTestServer() {
  static const MariaDbTestLogin login = readLogin();
  return login;
}

std::string uniqueDatabaseName(const std::string& hint) {
  static std::atomic<int> counter{0};
  return "qv_" + hint + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

namespace {

// Runs the mariadb client by the server's socket; `login` is what goes before the SQL.
std::string runClient(const std::string& login, const std::string& sql, const std::string& database) {
  std::string command = "mariadb --no-defaults --default-character-set=utf8mb4 -N -B --raw --socket=" +
                        shellQuoted(mariaDbTestServer().socket) + " " + login + " -e " + shellQuoted(sql);
  if (!database.empty()) command += " " + shellQuoted(database);
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    ::pclose(pipe);
  }
  return output;
}

}  // namespace

std::string mariaDbClient(const std::string& sql, const std::string& database) {
  const MariaDbTestLogin& login = mariaDbTestServer();
  // The password goes through the environment, never the command line.
  ::setenv("MYSQL_PWD", login.password.c_str(), 1);
  return runClient("-u" + shellQuoted(login.user), sql, database);
}

std::string mariaDbAdminClient(const std::string& sql) {
  // The server lets the system user who started it in as root by the socket, without a password.
  return runClient("-uroot --skip-password", sql, {});
}

}  // namespace qvtest

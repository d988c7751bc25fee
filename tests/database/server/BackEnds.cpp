#include "tests/database/server/BackEnds.h"

#include "database/CMySQLConnect.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/MariaDbTestServer.h"

#include <unistd.h>

namespace dbtest {

namespace {

// A folder of its own for each file: a case may also ask for fresh folders of its own.
std::filesystem::path databaseFolder() {
  static int counter = 0;
  return qvtest::freshFolder("database-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

}  // namespace

std::unique_ptr<CDatabaseLayer> SqliteBackEnd::newArticleDatabase() {
  return dbtest::newArticleDatabase(databaseFolder() / "articles.adb");
}

std::unique_ptr<CDatabaseLayer> SqliteBackEnd::newBookDatabase() {
  return dbtest::newBookDatabase(databaseFolder() / "books.bdb");
}

std::unique_ptr<CDatabaseLayer> newMySQLDatabase(bool articles, std::string* database) {
  const qvtest::MariaDbTestLogin& login = qvtest::mariaDbTestServer();
  auto db = std::make_unique<CMySQLConnect>();
  const std::string name = qvtest::uniqueDatabaseName(articles ? "articles" : "books");
  if (!db->Create(login.socket, name, login.user, login.password)) return nullptr;
  if (!(articles ? db->CreateArticleTables() : db->CreateBookTables())) return nullptr;
  if (database) *database = name;
  return db;
}

std::unique_ptr<CDatabaseLayer> MySQLBackEnd::newArticleDatabase() { return newMySQLDatabase(true); }

std::unique_ptr<CDatabaseLayer> MySQLBackEnd::newBookDatabase() { return newMySQLDatabase(false); }

}  // namespace dbtest

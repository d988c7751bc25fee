/*
 * Pairs each new database with two closures: one runs SQL through the outside command-line tool,
 * the other opens a further connection. Both work from a copied file path or database name, not
 * from the first connection, so what they read doesn't depend on that connection's state. When
 * creation on the server fails, the null connection is passed on inside the TestDatabase, so a
 * case has to test that object before using it.
 */
#include "tests/database/server/BackEnds.h"

#include "database/CMySQLConnect.h"
#include "database/CSqlite3Connect.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/MariaDbTestServer.h"

#include <algorithm>
#include <unistd.h>

namespace dbtest {

namespace {

// A folder of its own for each file: a case may also ask for fresh folders of its own.
std::filesystem::path databaseFolder() {
  // The process id keeps test processes apart and the counter keeps calls apart: process 500 asks
  // for database-500-0, then database-500-1.
  static int counter = 0;
  return qvtest::freshFolder("database-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

TestDatabase sqliteDatabase(std::unique_ptr<CSqlite3Connect> db, const std::filesystem::path& file) {
  // The closures capture the path by value because they outlive the caller's local variable.
  return TestDatabase(
      std::move(db), [file](const std::string& sql) { return runSqliteTool(file, sql); },
      [file](std::chrono::seconds lockWait) -> std::unique_ptr<CDatabaseLayer> {
        auto other = std::make_unique<CSqlite3Connect>();
        other->SetBusyTimeout(lockWait);
        if (!other->Open(file.string(), {}, {}, {})) return nullptr;
        return other;
      });
}

// The client writes tab-separated fields; the tests read them as the sqlite3 tool writes them.
TestDatabase mysqlDatabase(bool articles) {
  std::string name;
  // Must come before the closures below, which copy the name at the moment they are made.
  std::unique_ptr<CDatabaseLayer> db = newMySQLDatabase(articles, &name);
  return TestDatabase(
      std::move(db),
      [name](const std::string& sql) {
        std::string rows = qvtest::mariaDbClient(sql, name);
        // A row "7\t0\tname" becomes "7|0|name", so one expected text serves both back ends.
        std::replace(rows.begin(), rows.end(), '\t', '|');
        return rows;
      },
      [name](std::chrono::seconds lockWait) -> std::unique_ptr<CDatabaseLayer> {
        const qvtest::MariaDbTestLogin& login = qvtest::mariaDbTestServer();
        auto other = std::make_unique<CMySQLConnect>();
        // Only the lock wait is changed; other settings keep their initial values.
        database::MySQLTimeouts timeouts;
        timeouts.lockWait = lockWait;
        other->SetTimeouts(timeouts);
        if (!other->Open(login.socket, name, login.user, login.password)) return nullptr;
        return other;
      });
}

}  // namespace

// The column goes into the SQL as it stands: a book tree needs "path_name" here instead of the
// default.
std::string TestDatabase::treeDump(const std::string& textColumn) const {
  return tool("SELECT id, parent_id, type, " + textColumn + " FROM tree_table ORDER BY id;");
}

TestDatabase SqliteBackEnd::newArticleDatabase() {
  const auto file = databaseFolder() / "articles.adb";
  // Without the qualifier the name would find this member itself, which takes no path.
  return sqliteDatabase(dbtest::newArticleDatabase(file), file);
}

TestDatabase SqliteBackEnd::newBookDatabase() {
  const auto file = databaseFolder() / "books.bdb";
  return sqliteDatabase(dbtest::newBookDatabase(file), file);
}

std::unique_ptr<CDatabaseLayer> SqliteBackEnd::newUnconnected() { return std::make_unique<CSqlite3Connect>(); }

// RAISE(ABORT) fails the statement with SQLITE_CONSTRAINT and undoes that statement only.
std::string SqliteBackEnd::refusingTrigger(const std::string& name, const std::string& event) {
  return "CREATE TRIGGER " + name + " BEFORE " + event + " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
}

std::unique_ptr<CDatabaseLayer> newMySQLDatabase(bool articles, std::string* database) {
  const qvtest::MariaDbTestLogin& login = qvtest::mariaDbTestServer();
  auto db = std::make_unique<CMySQLConnect>();
  const std::string name = qvtest::uniqueDatabaseName(articles ? "articles" : "books");
  if (!db->Create(login.socket, name, login.user, login.password)) return nullptr;
  if (!(articles ? db->CreateArticleTables() : db->CreateBookTables())) return nullptr;
  // Written only once the tables exist, so after a failure the caller's string is unchanged.
  if (database) *database = name;
  return db;
}

TestDatabase MySQLBackEnd::newArticleDatabase() { return mysqlDatabase(true); }

TestDatabase MySQLBackEnd::newBookDatabase() { return mysqlDatabase(false); }

std::unique_ptr<CDatabaseLayer> MySQLBackEnd::newUnconnected() { return std::make_unique<CMySQLConnect>(); }

// A SIGNAL fails the statement with error 1644 and undoes that statement only.
std::string MySQLBackEnd::refusingTrigger(const std::string& name, const std::string& event) {
  // The body is a single statement without BEGIN and END, so no inner semicolon can make the
  // client split the trigger.
  return "CREATE TRIGGER " + name + " BEFORE " + event +
         " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused';";
}

}  // namespace dbtest

#pragma once
// The two back ends as the shared behaviour tests make them: a fresh article or book
// database of each kind, open, used through the interface, with an independent reader and
// writer of its tables beside it. Where the back ends legitimately differ, each says so
// here, and the shared cases ask.

#include "database/CDatabaseLayer.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace dbtest {

// A database and the tool that reads and writes its tables without the back end: the
// sqlite3 tool on the file, the mariadb client on the server database.
class TestDatabase {
 public:
  using Tool = std::function<std::string(const std::string& sql)>;
  // Another connection of the back end to the same database, waiting at most `lockWait`
  // for a lock another connection holds; null when it could not be opened.
  using Reopen = std::function<std::unique_ptr<CDatabaseLayer>(std::chrono::seconds lockWait)>;

  TestDatabase(std::unique_ptr<CDatabaseLayer> db, Tool tool, Reopen reopen)
      : m_db(std::move(db)), m_tool(std::move(tool)), m_reopen(std::move(reopen)) {}

  explicit operator bool() const { return m_db != nullptr; }
  CDatabaseLayer* operator->() const { return m_db.get(); }
  CDatabaseLayer& operator*() const { return *m_db; }

  // Runs SQL with the tool: its rows one a line, the fields joined by '|' (no field may
  // hold a tab, a line break or NULL, which the two tools write differently).
  std::string tool(const std::string& sql) const { return m_tool(sql); }
  // tree_table in id order, one "id|parent_id|type|text" line per row.
  std::string treeDump(const std::string& textColumn = "name") const;
  std::unique_ptr<CDatabaseLayer> anotherConnection(std::chrono::seconds lockWait) const { return m_reopen(lockWait); }

 private:
  std::unique_ptr<CDatabaseLayer> m_db;
  Tool m_tool;
  Reopen m_reopen;
};

struct SqliteBackEnd {
  static TestDatabase newArticleDatabase();
  static TestDatabase newBookDatabase();
  static std::unique_ptr<CDatabaseLayer> newUnconnected();

  // After a failed statement (closed, say) HasNoChildren answers this.
  static constexpr bool kHasNoChildrenOnFailure = true;
  // AddBooks between BeginTransaction and CommitTransaction: refused, since its own
  // transaction cannot begin inside another.
  static constexpr bool kAddBooksInsideATransaction = false;
  // A save reaching more than one content row of the node: the rows all change, and the
  // save answers false, since it expects exactly one.
  static constexpr bool kSaveOverSeveralRowsAnswers = false;
  // The tool's statement that makes a trigger refuse every `event` ("DELETE ON tree_table").
  static std::string refusingTrigger(const std::string& name, const std::string& event);
};

// A database of its own name on the test server, reached by its Unix socket.
struct MySQLBackEnd {
  static TestDatabase newArticleDatabase();
  static TestDatabase newBookDatabase();
  static std::unique_ptr<CDatabaseLayer> newUnconnected();

  // A failure answers false: the server back end's statements say so as written.
  static constexpr bool kHasNoChildrenOnFailure = false;
  // The books join the caller's transaction: a START TRANSACTION inside it would commit
  // the caller's work early.
  static constexpr bool kAddBooksInsideATransaction = true;
  // Every row of the node gets the same update, and the save answers true.
  static constexpr bool kSaveOverSeveralRowsAnswers = true;
  static std::string refusingTrigger(const std::string& name, const std::string& event);
};

// The shared suites run once per back end.
using AllBackEnds = ::testing::Types<SqliteBackEnd, MySQLBackEnd>;

// A CMySQLConnect connected to a new database of its own name with the tables of one kind
// (the name written to `database` when given); null when that failed.
std::unique_ptr<CDatabaseLayer> newMySQLDatabase(bool articles, std::string* database = nullptr);

}  // namespace dbtest

#pragma once
// The two back ends as the shared behaviour tests make them: a fresh article or book
// database of each kind, open, through the interface only.

#include "database/CDatabaseLayer.h"

#include <memory>
#include <string>

namespace dbtest {

struct SqliteBackEnd {
  static std::unique_ptr<CDatabaseLayer> newArticleDatabase();
  static std::unique_ptr<CDatabaseLayer> newBookDatabase();
};

// A database of its own name on the test server, reached by its Unix socket.
struct MySQLBackEnd {
  static std::unique_ptr<CDatabaseLayer> newArticleDatabase();
  static std::unique_ptr<CDatabaseLayer> newBookDatabase();
};

// A new, unconnected CMySQLConnect whose errors go nowhere, and one connected to a
// new database of its own name (the name written to `database` when given).
std::unique_ptr<CDatabaseLayer> newMySQLDatabase(bool articles, std::string* database = nullptr);

}  // namespace dbtest

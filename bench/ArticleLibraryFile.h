#pragma once
// Writes an article database of the program's own kind for the benchmarks: the schema made
// by the program, then the rows that `fill` hands to its adder, through the SQLite C API in
// one transaction.

#include "database/CSqlite3Connect.h"

#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace bench {

using AddArticleNode = std::function<void(int id, int parent, int type, const std::string& name)>;

inline void writeArticleLibrary(const std::string& file, const std::function<void(const AddArticleNode&)>& fill) {
  {
    CSqlite3Connect schema;
    if (!schema.Create(file, {}, {}, {}) || !schema.CreateArticleTables()) throw std::runtime_error("no database");
  }
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO tree_table (id, parent_id, type, name) VALUES (?, ?, ?, ?)", -1, &insert,
                     nullptr);
  fill([insert](int id, int parent, int type, const std::string& name) {
    sqlite3_bind_int(insert, 1, id);
    sqlite3_bind_int(insert, 2, parent);
    sqlite3_bind_int(insert, 3, type);
    sqlite3_bind_text(insert, 4, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  });
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace bench

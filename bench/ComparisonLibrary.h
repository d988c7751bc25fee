#pragma once
// The article database the side-by-side comparisons read: stages of 99 articles each, of
// which 90 have "Article" in their title and 9 do not (a Find for "article" hits 90% of
// the articles), written once per size through the SQLite C API and removed at exit.

#include "bench/database_bench_folder.h"
#include "database/CSqlite3Connect.h"

#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace bench {

constexpr int kArticlesPerStage = 99;
constexpr int kFindHitsPerStage = 90;
const char kFindText[] = "article";

inline std::string nodeTitle(int id, int indexInStage) {
  return (indexInStage < kFindHitsPerStage ? "Article " : "Note ") + std::to_string(id);
}

// The file of a library of the given number of nodes, made on first use.
inline std::string comparisonLibrary(int nodes) {
  static BenchFolder folder("qv-comparison");
  static std::map<int, std::string> made;
  if (const auto found = made.find(nodes); found != made.end()) return found->second;
  const std::string file = (folder.path() / ("library-" + std::to_string(nodes) + ".adb")).string();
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
  auto add = [insert](int id, int parent, int type, const std::string& name) {
    sqlite3_bind_int(insert, 1, id);
    sqlite3_bind_int(insert, 2, parent);
    sqlite3_bind_int(insert, 3, type);
    sqlite3_bind_text(insert, 4, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  };
  int id = 0;
  while (id < nodes) {
    const int stage = ++id;
    add(stage, 0, NODE_STAGE, "Stage " + std::to_string(stage));
    for (int i = 0; i < kArticlesPerStage && id < nodes; ++i) {
      ++id;
      add(id, stage, NODE_LEAF, nodeTitle(id, i));
    }
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return made[nodes] = file;
}

}  // namespace bench

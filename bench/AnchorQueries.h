#pragma once
// The anchors of the side-by-side comparisons: the same reads and writes done directly
// with the SQLite C API, without anything of the program around them.

#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct AnchorRow {
  int id, parent, type;
  std::string name;
};

class AnchorDatabase {
 public:
  explicit AnchorDatabase(const std::string& file) {
    sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~AnchorDatabase() { sqlite3_close(m_db); }
  AnchorDatabase(const AnchorDatabase&) = delete;
  AnchorDatabase& operator=(const AnchorDatabase&) = delete;
  sqlite3* handle() const { return m_db; }

  // Every row of the tree, or (with a pattern) the articles whose title is LIKE it.
  std::vector<AnchorRow> rows(const char* pattern = nullptr) const {
    std::vector<AnchorRow> rows;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(m_db,
                       pattern ? "SELECT id, parent_id, type, name FROM tree_table WHERE type = 1 AND name LIKE ?"
                               : "SELECT id, parent_id, type, name FROM tree_table",
                       -1, &select, nullptr);
    if (pattern) sqlite3_bind_text(select, 1, pattern, -1, SQLITE_STATIC);
    while (sqlite3_step(select) == SQLITE_ROW) {
      rows.push_back({sqlite3_column_int(select, 0), sqlite3_column_int(select, 1), sqlite3_column_int(select, 2),
                      std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 3)),
                                  static_cast<size_t>(sqlite3_column_bytes(select, 3)))});
    }
    sqlite3_finalize(select);
    return rows;
  }

  // Stores the three contents of an article in one transaction, bound without copies.
  bool storeContent(int nodeId, std::string_view html, std::string_view rich, std::string_view code) const {
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(m_db, "UPDATE content_table SET html_text=?, rich_text=?, code=?, language=? WHERE node_id=?",
                       -1, &update, nullptr);
    sqlite3_bind_blob64(update, 1, html.data(), html.size(), SQLITE_STATIC);
    sqlite3_bind_blob64(update, 2, rich.data(), rich.size(), SQLITE_STATIC);
    sqlite3_bind_blob64(update, 3, code.data(), code.size(), SQLITE_STATIC);
    sqlite3_bind_text(update, 4, "C++", -1, SQLITE_STATIC);
    sqlite3_bind_int(update, 5, nodeId);
    sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const bool done = sqlite3_step(update) == SQLITE_DONE;
    sqlite3_finalize(update);
    return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && done;
  }

  // Writes each of the three contents of an article to its file.
  bool loadContent(int nodeId, const std::string* files) const {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(m_db, "SELECT html_text, rich_text, code, language FROM content_table WHERE node_id=?", -1,
                       &select, nullptr);
    sqlite3_bind_int(select, 1, nodeId);
    bool written = sqlite3_step(select) == SQLITE_ROW;
    for (int column = 0; written && column < 3; ++column) {
      std::FILE* file = std::fopen(files[column].c_str(), "wb");
      const auto size = static_cast<size_t>(sqlite3_column_bytes(select, column));
      written = file && (size == 0 || std::fwrite(sqlite3_column_blob(select, column), 1, size, file) == size);
      if (file) written = std::fclose(file) == 0 && written;
    }
    sqlite3_finalize(select);
    return written;
  }

 private:
  sqlite3* m_db = nullptr;
};

}  // namespace bench

/*
 * Builds the fixtures of the database tests: new files made through CSqlite3Connect, trees read
 * back through the database layer, dumps read by the separate sqlite3 tool, and files of exact
 * bytes. Comparing what the layer says with what the tool says is how a test sees the file itself.
 */
#include "tests/database/DatabaseTestSupport.h"

#include "tests/database/SqliteTool.h"

#include <fstream>
#include <gtest/gtest.h>

namespace dbtest {

std::unique_ptr<CSqlite3Connect> newArticleDatabase(const std::filesystem::path& file) {
  auto db = std::make_unique<CSqlite3Connect>();
  if (!db->Create(file.string(), {}, {}, {}) || !db->CreateArticleTables()) return nullptr;
  return db;
}

std::unique_ptr<CSqlite3Connect> newBookDatabase(const std::filesystem::path& file) {
  auto db = std::make_unique<CSqlite3Connect>();
  if (!db->Create(file.string(), {}, {}, {}) || !db->CreateBookTables()) return nullptr;
  return db;
}

std::vector<ArticleNodeRecord> articleTree(CDatabaseLayer& db) {
  std::vector<ArticleNodeRecord> nodes;
  // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result.
  EXPECT_TRUE(db.LoadArticleTree(nodes));
  return nodes;
}

std::vector<BookNodeRecord> bookTree(CDatabaseLayer& db) {
  std::vector<BookNodeRecord> nodes;
  EXPECT_TRUE(db.LoadBookTree(nodes));
  return nodes;
}

std::string treeDump(const std::filesystem::path& file, const std::string& textColumn) {
  // Ordering by id makes two dumps comparable as plain strings; books need "path_name" as the
  // column.
  return runSqliteTool(file, "SELECT id, parent_id, type, " + textColumn + " FROM tree_table ORDER BY id;");
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

TwoEdits meetingNotesEditedTwice() {
  std::string text = "## The meeting notes\n";
  // The 14 spaces fix the offsets used below: the heading fills bytes 0 to 20, "Please" starts at
  // 35 and "your" covers 72 to 75.
  text += std::string(14, ' ') + "Please read the minutes and then add your comments below before Friday.\n";
  while (text.size() < 4096) text += "Line of the agenda: budget, plans, rooms, and who takes the notes next time.\n";
  text.resize(4096);
  TwoEdits edits{text, text};
  edits.loaded[15] = 'f';          // "notes" -> "fotes"
  edits.savedElsewhere[75] = 'k';  // "your" -> "youk"
  return edits;
}

}  // namespace dbtest

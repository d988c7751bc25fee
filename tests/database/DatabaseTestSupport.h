#pragma once
// Small helpers shared by the database tests: fresh databases, whole trees, files.

#include "database/CSqlite3Connect.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dbtest {

// A new article or book database file with its tables, open; null when that failed.
std::unique_ptr<CSqlite3Connect> newArticleDatabase(const std::filesystem::path& file);
std::unique_ptr<CSqlite3Connect> newBookDatabase(const std::filesystem::path& file);

// The whole tree as the database gives it; a failed load fails the test.
std::vector<ArticleNodeRecord> articleTree(CDatabaseLayer& db);
std::vector<BookNodeRecord> bookTree(CDatabaseLayer& db);

// tree_table as the sqlite3 tool reads it, one "id|parent_id|type|text" line per row.
std::string treeDump(const std::filesystem::path& file, const std::string& textColumn = "name");

void writeFile(const std::filesystem::path& file, const std::string& bytes);

// A 4 KiB meeting note as two programs edit it: the text one program loaded (a typo,
// "fotes") and the text another then saved ("notes", with a typo of its own, "youk").
// The two edits sit where a word-wise digest that only multiplies and rotates lets the
// second cancel the first, so a weak check takes the two texts for the same.
struct TwoEdits {
  std::string loaded, savedElsewhere;
};
TwoEdits meetingNotesEditedTwice();
using qvtest::readFile;

}  // namespace dbtest

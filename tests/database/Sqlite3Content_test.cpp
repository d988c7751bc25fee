// Article content: three files and a language name stored in, and loaded from, a real
// article database.

#include "platform/SqliteConnection.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

namespace fs = std::filesystem;
using dbtest::readFile;
using dbtest::runSqliteTool;
using dbtest::writeFile;

struct Content {
  std::string html, richText, code, language;
};

class Sqlite3ArticleContent : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qvtest::freshFolder();
    m_file = m_folder / "content.adb";
    m_db = dbtest::newArticleDatabase(m_file);
    ASSERT_TRUE(m_db);
    article_ = m_db->AddArticle(0, "article");
  }

  fs::path in(const char* name) const { return m_folder / (std::string("in.") + name); }
  fs::path out(const char* name) const { return m_folder / (std::string("out.") + name); }

  bool save(const Content& content) {
    writeFile(in("html"), content.html);
    writeFile(in("rtf"), content.richText);
    writeFile(in("code"), content.code);
    return m_db->SaveArticleContent(article_, "title", in("html"), in("rtf"), in("code"), content.language);
  }
  bool load(Content& content) {
    bool loaded = m_db->LoadArticleContent(article_, "title", out("html"), out("rtf"), out("code"), content.language);
    if (!loaded) return false;  // a failed load need not write the files
    content.html = readFile(out("html"));
    content.richText = readFile(out("rtf"));
    content.code = readFile(out("code"));
    return loaded;
  }
  std::string tool(const std::string& sql) { return runSqliteTool(m_file, sql); }
  std::string contentRows() {
    return tool(
        "SELECT id, node_id, typeof(html_text), hex(html_text), hex(rich_text), hex(code), language, "
        "typeof(language) FROM content_table ORDER BY id;");
  }

  fs::path m_folder, m_file;
  std::unique_ptr<CSqlite3Connect> m_db;
  int article_ = 0;
};

// Upper-case hexadecimal, as the tool's hex() writes it.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) text += {digits[byte >> 4], digits[byte & 15]};
  return text;
}

std::string utf16le(const std::string& ascii) {
  std::string bytes{'\xff', '\xfe'};
  for (char c : ascii) bytes += {c, '\0'};
  return bytes;
}

TEST_F(Sqlite3ArticleContent, ContentComesBackByteForByteZeroBytesIncluded) {
  Content saved{utf16le("<html><body>Grüße</body></html>"), std::string("{\\rtf1\0x}", 9),
                "int main() { return 0; }\n\0\0tail", "C++"};
  saved.code += std::string(1, '\0');
  ASSERT_TRUE(save(saved));
  Content loaded;
  ASSERT_TRUE(load(loaded));
  EXPECT_EQ(loaded.html, saved.html);
  EXPECT_EQ(loaded.richText, saved.richText);
  EXPECT_EQ(loaded.code, saved.code);
  EXPECT_EQ(loaded.language, "C++");
  // Stored as blobs of the files' exact bytes, not converted to the file's UTF-16 text.
  EXPECT_EQ(tool("SELECT typeof(html_text), length(html_text), typeof(code), length(code) FROM content_table;"),
            "blob|" + std::to_string(saved.html.size()) + "|blob|" + std::to_string(saved.code.size()) + "\n");
}

TEST_F(Sqlite3ArticleContent, TheFirstSaveInsertsAndLaterSavesUpdateTheSameRow) {
  ASSERT_TRUE(save({"<p>1</p>", "r1", "c1", "Python"}));
  ASSERT_TRUE(save({"<p>2</p>", "r2", "c2", "Rübe"}));
  EXPECT_EQ(contentRows(), "1|" + std::to_string(article_) + "|blob|3C703E323C2F703E|7232|6332|Rübe|text\n");
  Content loaded;
  ASSERT_TRUE(load(loaded));
  EXPECT_EQ(loaded.language, "Rübe");
}

TEST_F(Sqlite3ArticleContent, EmptyFilesAndLanguageAreStoredEmptyNotNull) {
  ASSERT_TRUE(save({"", "", "", ""}));
  EXPECT_EQ(tool("SELECT typeof(html_text), typeof(rich_text), typeof(code), length(code), typeof(language) "
                 "FROM content_table;"),
            "blob|blob|blob|0|text\n");
  writeFile(out("html"), "old content");
  Content loaded{"x", "x", "x", "kept?"};
  ASSERT_TRUE(load(loaded));
  EXPECT_EQ(loaded.html, "");
  EXPECT_EQ(loaded.richText, "");
  EXPECT_EQ(loaded.code, "");
  EXPECT_EQ(loaded.language, "");
}

TEST_F(Sqlite3ArticleContent, ASaveWithAnUnreadableFileAnswersFalseAndChangesNothing) {
  ASSERT_TRUE(save({"<p>kept</p>", "r", "c", "C"}));
  std::string before = contentRows();
  writeFile(in("html"), "<p>new</p>");
  fs::create_directory(m_folder / "folder");
  ASSERT_EQ(::mkfifo((m_folder / "fifo").c_str(), 0600), 0);
  const fs::path unreadable[] = {m_folder / "missing", m_folder / "folder", m_folder / "fifo",
                                 m_folder / "in.html" / "below a file"};
  for (const auto& richText : unreadable) {
    EXPECT_FALSE(m_db->SaveArticleContent(article_, "", in("html"), richText, in("code"), "Go")) << richText;
  }
  EXPECT_EQ(contentRows(), before);
}

TEST_F(Sqlite3ArticleContent, LoadingAnArticleThatWasNeverSavedWritesNothing) {
  std::string language = "untouched";
  EXPECT_FALSE(m_db->LoadArticleContent(article_, "", out("html"), out("rtf"), out("code"), language));
  EXPECT_EQ(language, "untouched");
  EXPECT_FALSE(fs::exists(out("html")));
  EXPECT_FALSE(fs::exists(out("rtf")));
  EXPECT_FALSE(fs::exists(out("code")));
}

// The code file cannot be written: the earlier files stay written and the language set.
TEST_F(Sqlite3ArticleContent, ALoadThatCannotWriteTheCodeFileAnswersFalse) {
  ASSERT_TRUE(save({"<p>h</p>", "rich", "code", "Rust"}));
  fs::create_directory(m_folder / "folder");
  const fs::path unwritable[] = {m_folder / "folder",       // a directory where the file should be
                                 m_folder / "no" / "code",  // a folder that does not exist
                                 fs::path("/dev/full")};    // every write fails: the disk is full
  for (const auto& code : unwritable) {
    fs::remove(out("html"));
    fs::remove(out("rtf"));
    std::string language;
    EXPECT_FALSE(m_db->LoadArticleContent(article_, "", out("html"), out("rtf"), code, language)) << code;
    EXPECT_EQ(language, "Rust");
    EXPECT_EQ(readFile(out("html")), "<p>h</p>");
    EXPECT_EQ(readFile(out("rtf")), "rich");
  }
}

// The editor's temporary files are owner-only; a load rewrites them in place.
TEST_F(Sqlite3ArticleContent, LoadingReplacesExistingFilesAndKeepsTheirMode) {
  ASSERT_TRUE(save({"<p>short</p>", "r", "c", ""}));
  writeFile(out("html"), std::string(10000, 'x'));
  fs::permissions(out("html"), fs::perms::owner_read | fs::perms::owner_write);
  Content loaded;
  ASSERT_TRUE(load(loaded));
  EXPECT_EQ(loaded.html, "<p>short</p>");
  EXPECT_EQ(fs::status(out("html")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Two rows for one article in a file made elsewhere: a save updates both and answers
// false, a load uses the first.
TEST_F(Sqlite3ArticleContent, TwoRowsForOneArticle) {
  tool("INSERT INTO content_table (node_id, html_text, language) VALUES (" + std::to_string(article_) + ", X'" +
       hex("first") + "', 'A'), (" + std::to_string(article_) + ", X'" + hex("second") + "', 'B');");
  Content loaded;
  ASSERT_TRUE(load(loaded));
  EXPECT_EQ(loaded.html, "first");
  EXPECT_EQ(loaded.language, "A");
  EXPECT_FALSE(save({"both", "", "", "C"}));
  EXPECT_EQ(tool("SELECT group_concat(hex(html_text) || language) FROM content_table;"),
            hex("both") + "C," + hex("both") + "C\n");
}

TEST_F(Sqlite3ArticleContent, AClosedDatabaseFailsBothWays) {
  ASSERT_TRUE(save({"h", "r", "c", "C"}));
  m_db->Close();
  EXPECT_FALSE(save({"h2", "r2", "c2", "D"}));
  Content loaded;
  EXPECT_FALSE(load(loaded));
  EXPECT_FALSE(fs::exists(out("html")));
}

// A reader elsewhere keeps the commit from getting its lock: the save answers false, the
// row keeps its earlier content and the connection is not left inside the transaction.
TEST_F(Sqlite3ArticleContent, ASaveWhoseCommitCannotLockAnswersFalseAndStoresNothing) {
  ASSERT_TRUE(save({"before", "r", "c", "C"}));
  m_db->SetBusyTimeout(std::chrono::milliseconds(50));
  platform::SqliteConnection reader;
  reader.open(m_file);
  ASSERT_EQ(reader.execute("BEGIN;"), 0);
  { auto rows = reader.query("SELECT COUNT(*) FROM tree_table;"); }  // holds a shared lock until the end
  EXPECT_FALSE(save({"during", "r", "c", "C"}));
  reader.execute("ROLLBACK;");
  reader.close();
  EXPECT_EQ(tool("SELECT hex(html_text) FROM content_table;"), hex("before") + "\n");
  EXPECT_TRUE(save({"after", "r", "c", "C"}));
  EXPECT_EQ(tool("SELECT hex(html_text) FROM content_table;"), hex("after") + "\n");
}

TEST_F(Sqlite3ArticleContent, ALockHeldByAnotherProcessFailsTheSaveAndTheLoad) {
  ASSERT_TRUE(save({"before", "r", "c", "C"}));
  m_db->SetBusyTimeout(std::chrono::milliseconds(50));
  {
    dbtest::ToolLockHolder holder(m_file);
    ASSERT_TRUE(holder.locked());
    EXPECT_FALSE(save({"during", "r", "c", "C"}));
    Content loaded;
    EXPECT_FALSE(load(loaded));
  }
  EXPECT_EQ(tool("SELECT hex(html_text) FROM content_table;"), hex("before") + "\n");
}

TEST_F(Sqlite3ArticleContent, DeletingTheArticleDropsItsContent) {
  ASSERT_TRUE(save({"h", "r", "c", "C"}));
  m_db->DeleteArticleNode(article_);
  Content loaded;
  EXPECT_FALSE(load(loaded));
  EXPECT_EQ(tool("SELECT COUNT(*) FROM content_table;"), "0\n");
}

}  // namespace

// Article content in a database file: how the file stores it, as the sqlite3 tool sees
// it, and saves and loads while a lock is held elsewhere. What both back ends share is in
// server/SharedContentBehaviour_test.cpp.

#include "platform/SqliteConnection.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/SqliteTool.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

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

  bool save(const Content& content, int nodeId = 0) {
    writeFile(in("html"), content.html);
    writeFile(in("rtf"), content.richText);
    writeFile(in("code"), content.code);
    return m_db->SaveArticleContent(nodeId ? nodeId : article_, {in("html"), in("rtf"), in("code")},
                                    content.language,
                                    CDatabaseLayer::SaveCondition::Always) == CDatabaseLayer::ContentSave::Stored;
  }
  bool load(Content& content) {
    bool loaded = m_db->LoadArticleContent(article_, {out("html"), out("rtf"), out("code")}, content.language);
    if (!loaded) return false;  // a failed load need not write the files
    content.html = readFile(out("html"));
    content.richText = readFile(out("rtf"));
    content.code = readFile(out("code"));
    return loaded;
  }
  std::string tool(const std::string& sql) { return runSqliteTool(m_file, sql); }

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

// Stored as blobs of the files' exact bytes, not converted to the file's UTF-16 text, and
// the language as text: on an insert, on an update, and for empty files. That the bytes
// come back whole both back ends show in server/SharedContentBehaviour_test.cpp.
TEST_F(Sqlite3ArticleContent, ContentIsStoredAsBlobsAndTheLanguageAsText) {
  Content saved{utf16le("<html><body>Grüße</body></html>"), std::string("{\\rtf1\0x}", 9),
                "int main() { return 0; }\n\0\0tail", "C++"};
  saved.code += std::string(1, '\0');
  ASSERT_TRUE(save(saved));
  EXPECT_EQ(tool("SELECT typeof(html_text), length(html_text), typeof(code), length(code) FROM content_table;"),
            "blob|" + std::to_string(saved.html.size()) + "|blob|" + std::to_string(saved.code.size()) + "\n");
  ASSERT_TRUE(save({"<p>2</p>", "r2", "c2", "Rübe"}));
  EXPECT_EQ(tool("SELECT typeof(html_text), typeof(rich_text), typeof(code), typeof(language) FROM content_table;"),
            "blob|blob|blob|text\n");
  const int empty = m_db->AddArticle(0, "empty");
  ASSERT_TRUE(save({"", "", "", ""}, empty));
  EXPECT_EQ(tool("SELECT typeof(html_text), typeof(rich_text), typeof(code), length(code), typeof(language) "
                 "FROM content_table WHERE node_id = " +
                 std::to_string(empty) + ";"),
            "blob|blob|blob|0|text\n");
}

// A row written by another tool may hold text where the program stores blobs:
// each loads as its own UTF-8 bytes, not as the file's UTF-16 form with its zero bytes, and a
// blob beside it still loads byte for byte.
TEST_F(Sqlite3ArticleContent, ValuesOtherToolsStoredAsTextLoadAsTheirOwnBytes) {
  tool("INSERT INTO content_table (node_id, html_text, rich_text, code, language) VALUES (" + std::to_string(article_) +
       ", 'h', 'Grüße 日本 😀', 42, 'Python');");
  ASSERT_EQ(tool("SELECT typeof(html_text), typeof(rich_text), typeof(code) FROM content_table;"),
            "text|text|text\n");  // the columns' text affinity makes the number text
  Content loaded;
  ASSERT_TRUE(load(loaded));
  EXPECT_EQ(loaded.html, "h");
  EXPECT_EQ(loaded.richText, "Grüße 日本 😀");
  EXPECT_EQ(loaded.code, "42");
  EXPECT_EQ(loaded.language, "Python");

  tool("UPDATE content_table SET html_text = NULL, code = x'0068000a00';");
  ASSERT_TRUE(load(loaded));
  EXPECT_EQ(loaded.html, "");
  EXPECT_EQ(loaded.code, std::string("\0h\0\n\0", 5));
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

}  // namespace

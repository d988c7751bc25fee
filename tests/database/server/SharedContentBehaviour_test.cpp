// Article content (three files and a language name) stored in, and loaded from, a real
// article database of each back end: a SQLite file, and a database on the test run's
// MariaDB server. The stored rows are read, and rows the interface cannot make are
// written, by each back end's own tool.

#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/server/BackEnds.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

namespace fs = std::filesystem;
using dbtest::readFile;
using dbtest::writeFile;

struct Content {
  std::string html, richText, code, language;
};

// Upper-case hexadecimal, as both tools' hex() write it.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) text += {digits[byte >> 4], digits[byte & 15]};
  return text;
}

// A literal's bytes, zero bytes included.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

std::string utf16le(const std::string& ascii) {
  std::string bytes{'\xff', '\xfe'};
  for (char c : ascii) bytes += {c, '\0'};
  return bytes;
}

// A fresh article database with one article, and the case's own folder for the files.
template <typename BackEnd>
class SharedContentBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_db);
    m_article = m_db->AddArticle(0, "article");
    ASSERT_NE(m_article, 0);
  }

  fs::path in(const char* name) const { return m_folder / (std::string("in.") + name); }
  fs::path out(const char* name) const { return m_folder / (std::string("out.") + name); }

  bool save(const Content& content) {
    writeFile(in("html"), content.html);
    writeFile(in("rtf"), content.richText);
    writeFile(in("code"), content.code);
    return m_db->SaveArticleContent(m_article, {in("html"), in("rtf"), in("code")}, content.language,
                                    CDatabaseLayer::SaveCondition::Always) == CDatabaseLayer::ContentSave::Stored;
  }
  bool load(Content& content) {
    bool loaded = m_db->LoadArticleContent(m_article, {out("html"), out("rtf"), out("code")}, content.language);
    if (!loaded) return false;  // a failed load need not write the files
    content.html = readFile(out("html"));
    content.richText = readFile(out("rtf"));
    content.code = readFile(out("code"));
    return loaded;
  }
  std::string contentRows() const {
    return m_db.tool(
        "SELECT id, node_id, hex(html_text), hex(rich_text), hex(code), language FROM content_table ORDER BY id;");
  }

  dbtest::TestDatabase m_db = BackEnd::newArticleDatabase();
  fs::path m_folder = qvtest::freshFolder();
  int m_article = 0;
};

TYPED_TEST_SUITE(SharedContentBehaviour, dbtest::AllBackEnds);

// Another program (the tool stands in for it) changes or deletes the article after this
// connection loaded it: a checked save then stores nothing and says which.
TYPED_TEST(SharedContentBehaviour, ACheckedSaveStoresOnlyOverWhatThisConnectionLastSaw) {
  using ContentSave = CDatabaseLayer::ContentSave;
  const std::string article = std::to_string(this->m_article);
  const auto checkedSave = [this](const std::string& html) {
    writeFile(this->in("html"), html);
    writeFile(this->in("rtf"), "");
    writeFile(this->in("code"), "");
    return this->m_db->SaveArticleContent(this->m_article, {this->in("html"), this->in("rtf"), this->in("code")},
                                          "C++", CDatabaseLayer::SaveCondition::IfUnchanged);
  };
  // Never loaded: no content is expected, and the first save stores.
  EXPECT_EQ(checkedSave("mine 1"), ContentSave::Stored);
  EXPECT_EQ(checkedSave("mine 2"), ContentSave::Stored);
  this->m_db.tool("UPDATE content_table SET html_text = 'theirs' WHERE node_id = " + article + ";");
  EXPECT_EQ(checkedSave("mine 3"), ContentSave::ChangedElsewhere);
  EXPECT_EQ(this->m_db.tool("SELECT html_text = 'theirs' FROM content_table;"), "1\n");
  Content loaded;
  ASSERT_TRUE(this->load(loaded));
  EXPECT_EQ(checkedSave("mine 4"), ContentSave::Stored);
  this->m_db.tool("DELETE FROM content_table; DELETE FROM tree_table;");
  EXPECT_EQ(checkedSave("mine 5"), ContentSave::ArticleDeleted);
  EXPECT_EQ(this->m_db.tool("SELECT count(*) FROM content_table;"), "0\n");
}

// What each condition lets a save store, after another program (the tool) did nothing,
// changed the article's content, or deleted the article. A refused save stores nothing.
TYPED_TEST(SharedContentBehaviour, ASaveStoresOnlyWhatItsConditionAllows) {
  using ContentSave = CDatabaseLayer::ContentSave;
  using SaveCondition = CDatabaseLayer::SaveCondition;
  const std::string changeContent = "UPDATE content_table SET html_text = 'theirs';";
  const std::string deleteArticle = "DELETE FROM tree_table;";
  const struct {
    SaveCondition condition;
    const std::string& elsewhere;  // empty: nothing happened elsewhere
    ContentSave expected;
  } cases[] = {
      {SaveCondition::IfUnchanged, {}, ContentSave::Stored},
      {SaveCondition::IfUnchanged, changeContent, ContentSave::ChangedElsewhere},
      {SaveCondition::IfUnchanged, deleteArticle, ContentSave::ArticleDeleted},
      {SaveCondition::Always, {}, ContentSave::Stored},
      {SaveCondition::Always, changeContent, ContentSave::Stored},
      {SaveCondition::Always, deleteArticle, ContentSave::Stored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(&c - cases));
    this->m_db.tool("DELETE FROM content_table; DELETE FROM tree_table;");
    this->m_article = this->m_db->AddArticle(0, "article");
    ASSERT_TRUE(this->save({"loaded", "", "", "C++"}));
    if (!c.elsewhere.empty()) this->m_db.tool(c.elsewhere);
    const std::string before = this->contentRows();
    writeFile(this->in("html"), "mine");
    EXPECT_EQ(this->m_db->SaveArticleContent(this->m_article, {this->in("html"), this->in("rtf"), this->in("code")},
                                             "C++", c.condition),
              c.expected);
    if (c.expected == ContentSave::Stored)
      EXPECT_EQ(this->m_db.tool("SELECT hex(html_text) FROM content_table;"), hex("mine") + "\n");
    else
      EXPECT_EQ(this->contentRows(), before);
  }
}

// An overwrite the user chose stores only over the content the "changed elsewhere" answer
// found: when the other program stores again first, the answer comes again, about that.
TYPED_TEST(SharedContentBehaviour, AChosenOverwriteStoresOnlyOverTheContentItWasToldOf) {
  using ContentSave = CDatabaseLayer::ContentSave;
  using SaveCondition = CDatabaseLayer::SaveCondition;
  const auto saveMine = [this](SaveCondition condition) {
    writeFile(this->in("html"), "mine");
    return this->m_db->SaveArticleContent(this->m_article, {this->in("html"), this->in("rtf"), this->in("code")},
                                          "C++", condition);
  };
  ASSERT_TRUE(this->save({"loaded", "", "", "C++"}));
  const struct {
    const char* elsewhere;  // what the other program does before this save; null: nothing
    SaveCondition condition;
    ContentSave expected;
  } steps[] = {
      {"UPDATE content_table SET html_text = 'theirs';", SaveCondition::IfUnchanged, ContentSave::ChangedElsewhere},
      {"UPDATE content_table SET html_text = 'theirs, later';", SaveCondition::IfAsFound,
       ContentSave::ChangedElsewhere},
      {"DELETE FROM content_table;", SaveCondition::IfAsFound, ContentSave::ChangedElsewhere},
      {nullptr, SaveCondition::IfAsFound, ContentSave::Stored},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(static_cast<int>(&step - steps));
    if (step.elsewhere) this->m_db.tool(step.elsewhere);
    const std::string before = this->contentRows();
    EXPECT_EQ(saveMine(step.condition), step.expected);
    if (step.expected != ContentSave::Stored) {
      EXPECT_EQ(this->contentRows(), before);
    }
  }
  EXPECT_EQ(this->m_db.tool("SELECT hex(html_text) FROM content_table;"), hex("mine") + "\n");
  // Deleted while the question was open: nothing is stored.
  this->m_db.tool("UPDATE content_table SET html_text = 'theirs';");
  ASSERT_EQ(saveMine(SaveCondition::IfUnchanged), ContentSave::ChangedElsewhere);
  this->m_db.tool("DELETE FROM tree_table;");
  EXPECT_EQ(saveMine(SaveCondition::IfAsFound), ContentSave::ArticleDeleted);
}

// The other program's edit and the loaded text are told apart byte for byte, even where a
// weak digest takes them for the same.
TYPED_TEST(SharedContentBehaviour, AnEditElsewhereIsToldFromTheLoadedText) {
  using ContentSave = CDatabaseLayer::ContentSave;
  const dbtest::TwoEdits edits = dbtest::meetingNotesEditedTwice();
  const auto checkedSave = [this](const std::string& html) {
    writeFile(this->in("html"), html);
    writeFile(this->in("rtf"), "");
    writeFile(this->in("code"), "int notes;");
    return this->m_db->SaveArticleContent(this->m_article, {this->in("html"), this->in("rtf"), this->in("code")},
                                          "C++", CDatabaseLayer::SaveCondition::IfUnchanged);
  };
  ASSERT_EQ(checkedSave(edits.loaded), ContentSave::Stored);
  this->m_db.tool("UPDATE content_table SET html_text = x'" + hex(edits.savedElsewhere) +
                  "' WHERE node_id = " + std::to_string(this->m_article) + ";");
  EXPECT_EQ(checkedSave(edits.loaded + "mine"), ContentSave::ChangedElsewhere);
  EXPECT_EQ(this->m_db.tool("SELECT html_text = x'" + hex(edits.savedElsewhere) + "' FROM content_table;"), "1\n");
}

TYPED_TEST(SharedContentBehaviour, ContentIsStoredAndLoadedByteForByte) {
  const Content cases[] = {
      {"<p>caf\xC3\xA9</p>", "{\\rtf1 'x'}", bytes("a\0b\0\0c"), "C++"},
      {utf16le("<html><body>Grüße</body></html>"), bytes("{\\rtf1\0x}"), bytes("int main() { return 0; }\n\0\0tail\0"),
       "C++"},
      {"", "", "", ""},  // empty files stay empty values, and load as empty files
      {bytes("\0"), "\xF0\x9F\x93\x9A`\\'\"", std::string(1000, '\xFF'), "Python"},
  };
  for (const Content& saved : cases) {
    ASSERT_TRUE(this->save(saved));
    Content loaded{"stale", "stale", "stale", "stale"};
    ASSERT_TRUE(this->load(loaded));
    EXPECT_EQ(loaded.html, saved.html);
    EXPECT_EQ(loaded.richText, saved.richText);
    EXPECT_EQ(loaded.code, saved.code);
    EXPECT_EQ(loaded.language, saved.language);
  }
}

TYPED_TEST(SharedContentBehaviour, TheFirstSaveInsertsAndLaterSavesUpdateTheSameRow) {
  ASSERT_TRUE(this->save({"<p>1</p>", "r1", "c1", "Python"}));
  ASSERT_TRUE(this->save({"<p>2</p>", "r2", "c2", "Rübe"}));
  EXPECT_EQ(this->contentRows(), "1|" + std::to_string(this->m_article) + "|3C703E323C2F703E|7232|6332|Rübe\n");
  Content loaded;
  ASSERT_TRUE(this->load(loaded));
  EXPECT_EQ(loaded.language, "Rübe");
}

TYPED_TEST(SharedContentBehaviour, EmptyFilesAndLanguageAreStoredEmptyNotNull) {
  ASSERT_TRUE(this->save({"", "", "", ""}));
  EXPECT_EQ(this->m_db.tool("SELECT html_text IS NULL, rich_text IS NULL, code IS NULL, length(code), language IS "
                            "NULL, length(language) FROM content_table;"),
            "0|0|0|0|0|0\n");
  writeFile(this->out("html"), "old content");
  Content loaded{"x", "x", "x", "kept?"};
  ASSERT_TRUE(this->load(loaded));
  EXPECT_EQ(loaded.html, "");
  EXPECT_EQ(loaded.richText, "");
  EXPECT_EQ(loaded.code, "");
  EXPECT_EQ(loaded.language, "");
}

TYPED_TEST(SharedContentBehaviour, ASaveWithAnUnreadableFileAnswersFalseAndChangesNothing) {
  ASSERT_TRUE(this->save({"<p>kept</p>", "r", "c", "C"}));
  const std::string before = this->contentRows();
  writeFile(this->in("html"), "<p>new</p>");
  fs::create_directory(this->m_folder / "folder");
  ASSERT_EQ(::mkfifo((this->m_folder / "fifo").c_str(), 0600), 0);
  const fs::path unreadable[] = {this->m_folder / "missing", this->m_folder / "folder", this->m_folder / "fifo",
                                 this->m_folder / "in.html" / "below a file"};
  for (const auto& richText : unreadable) {
    EXPECT_FALSE(this->m_db->SaveArticleContent(this->m_article, {this->in("html"), richText, this->in("code")}, "Go",
                                                CDatabaseLayer::SaveCondition::Always) ==
                 CDatabaseLayer::ContentSave::Stored)
        << richText;
  }
  EXPECT_EQ(this->contentRows(), before);
}

TYPED_TEST(SharedContentBehaviour, LoadingAnArticleThatWasNeverSavedWritesNothing) {
  std::string language = "untouched";
  EXPECT_FALSE(this->m_db->LoadArticleContent(this->m_article, {this->out("html"), this->out("rtf"), this->out("code")}, language));
  EXPECT_EQ(language, "untouched");
  EXPECT_FALSE(fs::exists(this->out("html")));
  EXPECT_FALSE(fs::exists(this->out("rtf")));
  EXPECT_FALSE(fs::exists(this->out("code")));
}

// The code file cannot be written: the earlier files stay written and the language set.
TYPED_TEST(SharedContentBehaviour, ALoadThatCannotWriteTheCodeFileAnswersFalse) {
  ASSERT_TRUE(this->save({"<p>h</p>", "rich", "code", "Rust"}));
  const fs::path& folder = this->m_folder;
  fs::create_directory(folder / "folder");
  const fs::path unwritable[] = {folder / "folder",       // a directory where the file should be
                                 folder / "no" / "code",  // a folder that does not exist
                                 fs::path("/dev/full")};  // every write fails: the disk is full
  for (const auto& code : unwritable) {
    fs::remove(this->out("html"));
    fs::remove(this->out("rtf"));
    std::string language;
    EXPECT_FALSE(
        this->m_db->LoadArticleContent(this->m_article, {this->out("html"), this->out("rtf"), code}, language))
        << code;
    EXPECT_EQ(language, "Rust");
    EXPECT_EQ(readFile(this->out("html")), "<p>h</p>");
    EXPECT_EQ(readFile(this->out("rtf")), "rich");
  }
}

// The editor's temporary files are owner-only; a load rewrites them in place.
TYPED_TEST(SharedContentBehaviour, LoadingReplacesExistingFilesAndKeepsTheirMode) {
  ASSERT_TRUE(this->save({"<p>short</p>", "r", "c", ""}));
  writeFile(this->out("html"), std::string(10000, 'x'));
  fs::permissions(this->out("html"), fs::perms::owner_read | fs::perms::owner_write);
  Content loaded;
  ASSERT_TRUE(this->load(loaded));
  EXPECT_EQ(loaded.html, "<p>short</p>");
  EXPECT_EQ(fs::status(this->out("html")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Two rows for one article in a database made elsewhere: a save updates both, a load uses
// the first.
TYPED_TEST(SharedContentBehaviour, TwoRowsForOneArticle) {
  const std::string node = std::to_string(this->m_article);
  this->m_db.tool("INSERT INTO content_table (node_id, html_text, language) VALUES (" + node + ", X'" + hex("first") +
                  "', 'A'), (" + node + ", X'" + hex("second") + "', 'B');");
  Content loaded;
  ASSERT_TRUE(this->load(loaded));
  EXPECT_EQ(loaded.html, "first");
  EXPECT_EQ(loaded.language, "A");
  EXPECT_EQ(this->save({"both", "", "", "C"}), TypeParam::kSaveOverSeveralRowsAnswers);
  EXPECT_EQ(this->m_db.tool("SELECT hex(html_text), language FROM content_table ORDER BY id;"),
            hex("both") + "|C\n" + hex("both") + "|C\n");
}

TYPED_TEST(SharedContentBehaviour, AClosedDatabaseFailsBothWays) {
  ASSERT_TRUE(this->save({"h", "r", "c", "C"}));
  this->m_db->Close();
  EXPECT_FALSE(this->save({"h2", "r2", "c2", "D"}));
  Content loaded;
  EXPECT_FALSE(this->load(loaded));
  EXPECT_FALSE(fs::exists(this->out("html")));
  EXPECT_EQ(this->m_db.tool("SELECT hex(html_text), language FROM content_table;"), hex("h") + "|C\n");
}

TYPED_TEST(SharedContentBehaviour, DeletingTheArticleDropsItsContent) {
  ASSERT_TRUE(this->save({"h", "r", "c", "C"}));
  this->m_db->DeleteArticleNode(this->m_article);
  Content loaded;
  EXPECT_FALSE(this->load(loaded));
  EXPECT_EQ(this->m_db.tool("SELECT COUNT(*) FROM content_table;"), "0\n");
}

TYPED_TEST(SharedContentBehaviour, ContentFailuresLeaveTheStoredRowAndTheOutputs) {
  const fs::path& folder = this->m_folder;
  auto& db = this->m_db;
  const int article = this->m_article;
  std::string language = "kept";
  // No row yet: false, outputs and language untouched.
  EXPECT_FALSE(db->LoadArticleContent(article, {folder / "o1", folder / "o2", folder / "o3"}, language));
  EXPECT_EQ(language, "kept");
  EXPECT_FALSE(std::filesystem::exists(folder / "o1"));

  dbtest::writeFile(folder / "a", "A");
  dbtest::writeFile(folder / "b", "B");
  dbtest::writeFile(folder / "c", "C");
  ASSERT_EQ(db->SaveArticleContent(article, {folder / "a", folder / "b", folder / "c"}, "lang",
                                   CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Stored);
  // A missing input or a folder in its place: false, the row as it was.
  EXPECT_EQ(db->SaveArticleContent(article, {folder / "a", folder / "missing", folder / "c"}, "other",
                                   CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Failed);
  EXPECT_EQ(db->SaveArticleContent(article, {folder / "a", folder, folder / "c"}, "other",
                                   CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Failed);
  // An output that cannot be created: false, the language already set.
  EXPECT_FALSE(db->LoadArticleContent(article, {folder / "o1", folder / "no" / "such", folder / "o3"}, language));
  EXPECT_EQ(language, "lang");
  EXPECT_EQ(dbtest::readFile(folder / "o1"), "A");
  EXPECT_FALSE(std::filesystem::exists(folder / "o3"));

  // Deleting the article takes its content along.
  db->DeleteArticle(article);
  EXPECT_FALSE(db->LoadArticleContent(article, {folder / "o1", folder / "o2", folder / "o3"}, language));
}

// Another connection deletes the article in a batch it has not committed yet, and so holds
// its rows: a save waits no longer than its connection's lock wait, answers Locked and
// stores nothing; once that batch is rolled back, the same connection stores.
TYPED_TEST(SharedContentBehaviour, ASaveThatMeetsALockHeldElsewhereAnswersLockedAndStoresNothing) {
  using ContentSave = CDatabaseLayer::ContentSave;
  using SaveCondition = CDatabaseLayer::SaveCondition;
  ASSERT_TRUE(this->save({"committed", "", "", "C"}));
  const std::string before = this->contentRows();
  std::unique_ptr<CDatabaseLayer> waiter = this->m_db.anotherConnection(std::chrono::seconds(0));
  ASSERT_TRUE(waiter);
  const auto saveMine = [&](SaveCondition condition) {
    writeFile(this->in("html"), "mine");
    return waiter->SaveArticleContent(this->m_article, {this->in("html"), this->in("rtf"), this->in("code")}, "C",
                                      condition);
  };
  this->m_db->BeginTransaction();
  ASSERT_TRUE(this->m_db->DeleteArticle(this->m_article));
  for (SaveCondition condition : {SaveCondition::Always, SaveCondition::IfUnchanged})
    EXPECT_EQ(saveMine(condition), ContentSave::Locked) << static_cast<int>(condition);
  this->m_db->RollbackTransaction();
  EXPECT_EQ(this->contentRows(), before);
  EXPECT_EQ(saveMine(SaveCondition::Always), ContentSave::Stored);
  EXPECT_EQ(this->m_db.tool("SELECT hex(html_text) FROM content_table;"), hex("mine") + "\n");
}

// A rule of the database (a trigger) refuses the first save's insert or a later save's
// update: the save answers Refused and stores nothing; without the rule it stores.
TYPED_TEST(SharedContentBehaviour, ASaveTheDatabaseRefusesAnswersRefusedAndStoresNothing) {
  using ContentSave = CDatabaseLayer::ContentSave;
  const struct {
    const char* refused;
    bool savedBefore;
  } cases[] = {{"INSERT ON content_table", false}, {"UPDATE ON content_table", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    this->m_db.tool("DELETE FROM content_table;");
    if (c.savedBefore) {
      ASSERT_TRUE(this->save({"kept", "", "", "C"}));
    }
    const std::string before = this->contentRows();
    this->m_db.tool(TypeParam::refusingTrigger("refuse", c.refused));
    writeFile(this->in("html"), "mine");
    writeFile(this->in("rtf"), "");
    writeFile(this->in("code"), "");
    const auto saveMine = [this] {
      return this->m_db->SaveArticleContent(this->m_article, {this->in("html"), this->in("rtf"), this->in("code")},
                                            "C", CDatabaseLayer::SaveCondition::Always);
    };
    EXPECT_EQ(saveMine(), ContentSave::Refused);
    EXPECT_EQ(this->contentRows(), before);
    this->m_db.tool("DROP TRIGGER refuse;");
    EXPECT_EQ(saveMine(), ContentSave::Stored);
  }
}

}  // namespace

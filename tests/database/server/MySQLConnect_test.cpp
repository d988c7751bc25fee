// The server back end against the test run's MariaDB server: connection, quoting of
// database names, the strict session, lost connections, transactions and content rows,
// with the rows checked by the mariadb client.

#include "database/CMySQLConnect.h"
#include "database/DatabaseFactory.h"
#include "database/ErrorSink.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/support/MariaDbTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <thread>

using qvtest::mariaDbAdminClient;
using qvtest::mariaDbClient;
using qvtest::mariaDbTestServer;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// A back end whose errors are recorded, and a database name of the case's own.
class MySQLConnectTest : public ::testing::Test {
 protected:
  MySQLConnectTest() : m_database(qvtest::uniqueDatabaseName("case")) {
    m_db.SetErrorSink([this](const std::string& text) { m_errors.push_back(text); });
  }

  bool create(const std::string& name) {
    const auto& login = mariaDbTestServer();
    return m_db.Create(login.socket, name, login.user, login.password);
  }
  bool open(const std::string& name) {
    const auto& login = mariaDbTestServer();
    return m_db.Open(login.socket, name, login.user, login.password);
  }
  std::string client(const std::string& sql) { return mariaDbClient(sql, m_database); }
  // Stores `html` (and no rich text or code) only while the article is as this connection
  // last saw it; the files are written in `folder`.
  CDatabaseLayer::ContentSave checkedSave(const std::filesystem::path& folder, int article, const std::string& html) {
    dbtest::writeFile(folder / "h", html);
    dbtest::writeFile(folder / "r", "");
    dbtest::writeFile(folder / "c", "");
    return m_db.SaveArticleContent(article, {folder / "h", folder / "r", folder / "c"}, "C",
                                   CDatabaseLayer::SaveCondition::IfUnchanged);
  }

  // The server's id for this back end's session, found by its current database.
  std::string sessionId() {
    return mariaDbClient("SELECT id FROM information_schema.processlist WHERE db = '" + m_database +
                         "' AND id <> "
                         "CONNECTION_ID();");
  }

  CMySQLConnect m_db;
  std::string m_database;
  std::vector<std::string> m_errors;
};

TEST(MySQLFactory, MakesANewUnconnectedBackEnd) {
  std::unique_ptr<CDatabaseLayer> db(DatabaseFactory::Instance().CreateObject("mysql"));
  ASSERT_NE(dynamic_cast<CMySQLConnect*>(db.get()), nullptr);
  std::vector<ArticleNodeRecord> nodes;
  EXPECT_FALSE(db->LoadArticleTree(nodes));
  EXPECT_FALSE(db->Close());
}

TEST_F(MySQLConnectTest, NotConnectedEveryOperationFailsWithoutAMessage) {
  std::vector<ArticleNodeRecord> articles;
  std::vector<BookNodeRecord> books;
  std::vector<int> ids;
  std::string language;
  EXPECT_FALSE(m_db.CreateArticleTables());
  EXPECT_FALSE(m_db.CreateBookTables());
  EXPECT_FALSE(m_db.Close());
  m_db.BeginTransaction();
  EXPECT_FALSE(m_db.IsTransactionOpen());
  m_db.CommitTransaction();
  EXPECT_FALSE(m_db.LoadArticleTree(articles));
  EXPECT_FALSE(m_db.LoadBookTree(books));
  EXPECT_EQ(m_db.AddArticleStage(0, "a"), 0);
  EXPECT_EQ(m_db.AddBook(0, "a"), 0);
  EXPECT_FALSE(m_db.AddBooks(0, {"a"}, ids));
  EXPECT_FALSE(m_db.RenameArticleNode(1, "a"));
  EXPECT_FALSE(m_db.HasNoChildren(1));
  m_db.DeleteArticleNode(1);
  m_db.DeleteBookNode(1);
  EXPECT_EQ(
      m_db.SaveArticleContent(1, {"/dev/null", "/dev/null", "/dev/null"}, "x", CDatabaseLayer::SaveCondition::Always),
      CDatabaseLayer::ContentSave::Failed);
  EXPECT_FALSE(m_db.LoadArticleContent(1, {"a", "b", "c"}, language));
  EXPECT_THAT(m_errors, IsEmpty());
  EXPECT_THAT(ids, IsEmpty());
}

TEST_F(MySQLConnectTest, CreateMakesTheSchemaTheClientSees) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  EXPECT_EQ(client("SHOW TABLES;"), "content_table\ntree_table\n");
  EXPECT_EQ(client("SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                   "INDEX_NAME <> 'PRIMARY' ORDER BY INDEX_NAME;"),
            "i1\ni2\ni2\ni3\n");
  // A second schema fails at its first statement with the server's text.
  EXPECT_FALSE(m_db.CreateArticleTables());
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_THAT(m_errors[0], HasSubstr("already exists"));
  // The session is utf8mb4 and strict.
  EXPECT_EQ(client("SELECT @@character_set_server;"), "utf8mb4\n");
}

// A login whose sessions start with latin1 as the server's default character set, as a
// server on MariaDB's built-in defaults has. The server's init_connect gives it that; logins
// with administrative rights (the test run's own, used by every other case) skip init_connect.
class LatinDefaultLogin {
 public:
  static constexpr const char* kUser = "qvlatin";
  static constexpr const char* kPassword = "latin-default";
  LatinDefaultLogin() {
    for (const char* host : {"localhost", "127.0.0.1"}) {
      mariaDbAdminClient(std::string("CREATE USER IF NOT EXISTS '") + kUser + "'@'" + host + "' IDENTIFIED BY '" +
                         kPassword + "'; GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX ON *.* TO '" +
                         kUser + "'@'" + host + "';");
    }
    mariaDbAdminClient(
        "SET GLOBAL init_connect = 'SET character_set_server = latin1, collation_server = latin1_swedish_ci';");
  }
  ~LatinDefaultLogin() {
    mariaDbAdminClient(std::string("SET GLOBAL init_connect = ''; DROP USER IF EXISTS '") + kUser + "'@'localhost', '" +
                       kUser + "'@'127.0.0.1';");
  }
};

TEST_F(MySQLConnectTest, ANewDatabaseTakesEveryCharacterWhateverTheServersDefault) {
  LatinDefaultLogin latin;
  ASSERT_TRUE(
      m_db.Create(mariaDbTestServer().socket, m_database, LatinDefaultLogin::kUser, LatinDefaultLogin::kPassword))
      << ::testing::PrintToString(m_errors);
  EXPECT_EQ(client("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = "
                   "DATABASE();"),
            "utf8mb4\n");
  ASSERT_TRUE(m_db.CreateArticleTables());
  const std::string name = "Ünïcödé Привет 日本語 😀";
  const int stage = m_db.AddArticleStage(0, name);
  EXPECT_NE(stage, 0);
  EXPECT_NE(m_db.AddArticle(stage, name + " 2"), 0);
  EXPECT_THAT(m_errors, IsEmpty());
  EXPECT_EQ(client("SELECT name FROM tree_table ORDER BY id;"), name + "\n" + name + " 2\n");
}

TEST_F(MySQLConnectTest, DatabaseNamesAreQuotedIdentifiers) {
  const std::string hostile = m_database + "`; DROP DATABASE mysql; -- '\\";
  ASSERT_TRUE(create(hostile)) << (m_errors.empty() ? "" : m_errors[0]);
  ASSERT_TRUE(m_db.CreateBookTables());
  EXPECT_NE(m_db.AddBook(0, "/tmp/x"), 0);
  EXPECT_THAT(mariaDbClient("SHOW DATABASES;"), HasSubstr(hostile + "\n"));
  EXPECT_THAT(mariaDbClient("SHOW DATABASES;"), HasSubstr("mysql\n"));
  EXPECT_THAT(m_errors, IsEmpty());

  // A zero byte would cut the name at the C API: refused, not cut. Nor is an empty name taken.
  const std::string cut = m_database + "_cut";
  ASSERT_EQ(mariaDbClient("CREATE DATABASE " + cut + ";"), "");
  EXPECT_FALSE(open(cut + std::string("\0other", 6)));
  EXPECT_FALSE(create(std::string("\0", 1)));
  EXPECT_FALSE(create(""));
  ASSERT_EQ(m_errors.size(), 3u);
  EXPECT_THAT(m_errors[0], HasSubstr("zero byte"));
  CMySQLConnect fresh;
  fresh.SetErrorSink([&](const std::string& text) { m_errors.push_back(text); });
  const auto& login = mariaDbTestServer();
  EXPECT_FALSE(fresh.Open(login.socket, cut + std::string("\0", 1), login.user, login.password));
  EXPECT_FALSE(fresh.Open(login.socket, cut, login.user, login.password + std::string("\0", 1)));
  EXPECT_EQ(m_errors.size(), 5u);
}

TEST_F(MySQLConnectTest, CreateNeverReusesADatabaseAndStaysConnected) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  EXPECT_FALSE(create(m_database));
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_THAT(m_errors[0], HasSubstr("database exists"));
  // Still connected; Open on a connected back end only switches the database.
  ASSERT_TRUE(open(m_database));
  EXPECT_NE(m_db.AddArticle(0, "a"), 0);
  EXPECT_FALSE(open(m_database + "_missing"));
  ASSERT_EQ(m_errors.size(), 2u);
  EXPECT_THAT(m_errors[1], HasSubstr("Unknown database"));
}

TEST_F(MySQLConnectTest, AfterCloseOpenReconnectsWithTheSameSessionAndCreateDeclines) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  ASSERT_TRUE(m_db.Close());
  EXPECT_FALSE(m_db.Close());
  EXPECT_FALSE(create(m_database + "_new"));
  EXPECT_THAT(m_errors, IsEmpty());
  ASSERT_TRUE(open(m_database));
  // A reconnect starts from a fresh handle: utf8mb4 and the strict mode must hold again.
  const std::string book = "\xF0\x9F\x93\x9A";
  const int id = m_db.AddArticle(0, book);
  ASSERT_NE(id, 0);
  EXPECT_EQ(client("SELECT HEX(name) FROM tree_table;"), "F09F939A\n");
  EXPECT_EQ(m_db.AddArticle(0, std::string(256, 'x')), 0);
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_THAT(m_errors[0], HasSubstr("Data too long for column 'name'"));
}

TEST_F(MySQLConnectTest, ValuesLargerThanTheirColumnFailInsteadOfBeingCut) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  const std::string fits(255, 'a');
  std::string fourByteFits;
  for (int i = 0; i < 255; ++i) fourByteFits += "\xF0\x9F\x93\x9A";
  const int stage = m_db.AddArticleStage(0, fits);
  ASSERT_NE(stage, 0);
  EXPECT_NE(m_db.AddArticleStage(0, fourByteFits), 0);
  EXPECT_EQ(m_db.AddArticleStage(0, fits + "b"), 0);
  EXPECT_FALSE(m_db.RenameArticleNode(stage, fits + "b"));
  EXPECT_EQ(m_errors.size(), 2u);
  EXPECT_EQ(client("SELECT COUNT(*), MAX(CHAR_LENGTH(name)) FROM tree_table;"), "2\t255\n");
}

TEST_F(MySQLConnectTest, LoadingTheOtherKindOfTreeReportsTheMissingColumn) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  std::vector<BookNodeRecord> books;
  EXPECT_FALSE(m_db.LoadBookTree(books));  // no row yet: the columns tell the kind
  m_db.AddArticle(0, "a");
  EXPECT_FALSE(m_db.LoadBookTree(books));
  EXPECT_TRUE(books.empty());
  ASSERT_EQ(m_errors.size(), 2u);
  for (const std::string& error : m_errors) EXPECT_THAT(error, HasSubstr("path_name"));
}

TEST_F(MySQLConnectTest, LoginFailuresReportTheServerTextWithoutThePassword) {
  const auto& login = mariaDbTestServer();
  const std::string wrongPassword = "wrong-secret-password";
  EXPECT_FALSE(m_db.Create(login.socket, m_database, login.user, wrongPassword));
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_THAT(m_errors[0], HasSubstr("Access denied"));
  EXPECT_THAT(m_errors[0], Not(HasSubstr(wrongPassword)));

  CMySQLConnect down;
  std::vector<std::string> errors;
  down.SetErrorSink([&](const std::string& text) { errors.push_back(text); });
  // Port 1 on loopback: nothing listens there.
  EXPECT_FALSE(down.Open("127.0.0.1:1", m_database, login.user, login.password));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("Can't connect"));
}

// The heap the process holds in use, in bytes (malloc's own count, not the pages it keeps).
size_t heapInUse() { return ::mallinfo2().uordblks; }

TEST_F(MySQLConnectTest, AFailedLoginGivesBackWhatTheClientLibraryTookForIt) {
  const auto& login = mariaDbTestServer();
  struct Failure {
    const char* what;
    std::string location;
    std::string password;
  };
  const Failure failures[] = {
      {"a wrong password", login.socket, "wrong-secret-password"},
      {"no server listening", "127.0.0.1:1", login.password},
  };
  for (const Failure& failure : failures) {
    auto failOnce = [&] {
      CMySQLConnect db;
      db.SetErrorSink([](const std::string&) {});
      EXPECT_FALSE(db.Open(failure.location, m_database, login.user, failure.password));
    };
    failOnce();  // the library's one-time set-up is not a leak
    const size_t before = heapInUse();
    const size_t attempts = 200;
    for (size_t i = 0; i < attempts; ++i) failOnce();
    // A leaked client handle costs some 500 bytes a login. The count also holds the small
    // blocks malloc keeps for reuse, a few kilobytes at most: allow a fifth of the leak.
    EXPECT_LT(heapInUse(), before + attempts * 100) << failure.what;
  }
}

TEST_F(MySQLConnectTest, ErrorsGoToTheDefaultSinkUnlessTheBackEndHasItsOwn) {
  std::vector<std::string> defaults;
  database::setDefaultErrorSink([&](const std::string& text) { defaults.push_back(text); });
  std::unique_ptr<CDatabaseLayer> db(DatabaseFactory::Instance().CreateObject("mysql"));
  const auto& login = mariaDbTestServer();
  EXPECT_FALSE(db->Open(login.socket, m_database + "_missing", login.user, login.password));
  database::setDefaultErrorSink({});
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_THAT(defaults[0], HasSubstr("Unknown database"));
}

TEST_F(MySQLConnectTest, ALostConnectionFailsWithAMessageAndLosesTheOpenTransaction) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateBookTables());
  ASSERT_NE(m_db.AddBookStage(0, "kept"), 0);
  m_db.BeginTransaction();
  ASSERT_TRUE(m_db.IsTransactionOpen());
  ASSERT_NE(m_db.AddBookStage(0, "in the transaction"), 0);
  const std::string id = sessionId();
  ASSERT_FALSE(id.empty());
  mariaDbClient("KILL " + id);

  EXPECT_EQ(m_db.AddBookStage(0, "after"), 0);
  EXPECT_FALSE(m_db.HasNoChildren(0));
  ASSERT_EQ(m_errors.size(), 2u);
  EXPECT_THAT(m_errors[0], HasSubstr("gone away"));
  m_db.CommitTransaction();  // fails, and the transaction is released all the same
  EXPECT_FALSE(m_db.IsTransactionOpen());
  EXPECT_EQ(client("SELECT path_name FROM tree_table;"), "kept\n");
}

TEST_F(MySQLConnectTest, TransactionsCommitRollBackAndDieWithTheBackEnd) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateBookTables());
  m_db.BeginTransaction();
  m_db.AddBookStage(0, "committed");
  m_db.BeginTransaction();  // no nesting: the held transaction stays as it is
  m_db.CommitTransaction();
  EXPECT_FALSE(m_db.IsTransactionOpen());

  m_db.BeginTransaction();
  m_db.AddBookStage(0, "rolled back");
  std::vector<int> ids;
  EXPECT_TRUE(m_db.AddBooks(0, {"/joins/the/bracket"}, ids));  // would have committed the bracket
  m_db.RollbackTransaction();
  EXPECT_FALSE(m_db.IsTransactionOpen());
  EXPECT_EQ(client("SELECT path_name FROM tree_table;"), "committed\n");

  {
    CMySQLConnect other;
    const auto& login = mariaDbTestServer();
    ASSERT_TRUE(other.Open(login.socket, m_database, login.user, login.password));
    other.BeginTransaction();
    EXPECT_NE(other.AddBookStage(0, "never stored"), 0);
  }
  EXPECT_EQ(client("SELECT path_name FROM tree_table;"), "committed\n");
  EXPECT_THAT(m_errors, IsEmpty());

  // Closing ends the transaction with the session: no later commit claims that work.
  m_db.BeginTransaction();
  m_db.AddBookStage(0, "closed before commit");
  ASSERT_TRUE(m_db.Close());
  EXPECT_FALSE(m_db.IsTransactionOpen());
  ASSERT_TRUE(open(m_database));
  m_db.CommitTransaction();
  EXPECT_EQ(client("SELECT path_name FROM tree_table;"), "committed\n");
}

TEST_F(MySQLConnectTest, ContentRowsAreQuotedByTheLibraryAndUpdatedInPlace) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  const auto folder = qvtest::freshFolder();
  const int article = m_db.AddArticle(0, "a");
  dbtest::writeFile(folder / "h", std::string("x'\0\\`y", 6));
  dbtest::writeFile(folder / "r", "");
  dbtest::writeFile(folder / "c", "code");
  ASSERT_EQ(m_db.SaveArticleContent(article, {folder / "h", folder / "r", folder / "c"}, "C'",
                                    CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Stored);
  ASSERT_EQ(m_db.SaveArticleContent(article, {folder / "h", folder / "r", folder / "c"}, "Go",
                                    CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Stored);
  EXPECT_EQ(client("SELECT node_id, HEX(html_text), rich_text IS NULL, LENGTH(rich_text), code, language FROM "
                   "content_table;"),
            std::to_string(article) + "\t7827005C6079\t0\t0\tcode\tGo\n");
}

// A save inside the caller's batch is what this connection knows of the article only once
// the batch is stored: after a rollback the article holds, and the next checked save
// expects, what it held before.
TEST_F(MySQLConnectTest, ContentSavedInABatchCountsAsKnownOnlyOnceTheBatchCommits) {
  using ContentSave = CDatabaseLayer::ContentSave;
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  const auto folder = qvtest::freshFolder();
  const int article = m_db.AddArticle(0, "a");
  const auto save = [&](const std::string& html) { return checkedSave(folder, article, html); };
  ASSERT_EQ(save("before"), ContentSave::Stored);

  m_db.BeginTransaction();
  EXPECT_EQ(save("rolled back"), ContentSave::Stored);
  EXPECT_EQ(save("rolled back again"), ContentSave::Stored);
  m_db.RollbackTransaction();
  EXPECT_EQ(client("SELECT html_text FROM content_table;"), "before\n");
  EXPECT_EQ(save("after the rollback"), ContentSave::Stored);

  m_db.BeginTransaction();
  EXPECT_EQ(save("committed"), ContentSave::Stored);
  ASSERT_TRUE(m_db.CommitTransaction());
  EXPECT_EQ(save("after the commit"), ContentSave::Stored);
  EXPECT_EQ(client("SELECT html_text FROM content_table;"), "after the commit\n");
  EXPECT_THAT(m_errors, IsEmpty());
}

// Article ids start anew in each database: what was known of one database's article says
// nothing of the article with that id in the next.
TEST_F(MySQLConnectTest, SwitchingDatabasesForgetsWhatWasKnownOfTheOthersArticles) {
  using ContentSave = CDatabaseLayer::ContentSave;
  const auto folder = qvtest::freshFolder();
  const auto save = [&](int article) { return checkedSave(folder, article, "text"); };
  const auto newDatabaseWithOneArticle = [&](const std::string& name) {
    EXPECT_TRUE(create(name));
    EXPECT_TRUE(m_db.CreateArticleTables());
    return m_db.AddArticle(0, "a");
  };
  const std::string other = qvtest::uniqueDatabaseName("other");
  const std::string third = qvtest::uniqueDatabaseName("third");
  const int article = newDatabaseWithOneArticle(other);
  ASSERT_EQ(save(article), ContentSave::Stored);

  // Reached by Create: the same id, with no content yet.
  ASSERT_EQ(newDatabaseWithOneArticle(m_database), article);
  EXPECT_EQ(save(article), ContentSave::Stored);

  // Reached by Open, after the other database's article was loaded.
  ASSERT_EQ(newDatabaseWithOneArticle(third), article);
  ASSERT_TRUE(open(other));
  std::string language;
  ASSERT_TRUE(m_db.LoadArticleContent(article, {folder / "lh", folder / "lr", folder / "lc"}, language));
  ASSERT_TRUE(open(third));
  EXPECT_EQ(save(article), ContentSave::Stored);
  EXPECT_EQ(mariaDbClient("SELECT html_text FROM content_table;", third), "text\n");
  EXPECT_THAT(m_errors, IsEmpty());
}

TEST_F(MySQLConnectTest, ContentTooLargeForItsColumnFailsAndKeepsThePreviousRow) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  const auto folder = qvtest::freshFolder();
  const int article = m_db.AddArticle(0, "a");
  dbtest::writeFile(folder / "small", "small");
  dbtest::writeFile(folder / "large", std::string(65536, 'L'));
  dbtest::writeFile(folder / "largest", std::string(65535, 'L'));
  ASSERT_EQ(m_db.SaveArticleContent(article, {folder / "small", folder / "small", folder / "small"}, "C",
                                    CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Stored);
  EXPECT_EQ(m_db.SaveArticleContent(article, {folder / "small", folder / "small", folder / "large"}, "C",
                                    CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Failed);
  EXPECT_EQ(m_db.SaveArticleContent(article, {folder / "small", folder / "small", folder / "small"},
                                    std::string(17, 'l'), CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Failed);
  ASSERT_EQ(m_errors.size(), 2u);
  EXPECT_THAT(m_errors[0], HasSubstr("Data too long for column 'code'"));
  EXPECT_THAT(m_errors[1], HasSubstr("Data too long for column 'language'"));
  EXPECT_EQ(client("SELECT code, language FROM content_table;"), "small\tC\n");
  // The largest value that fits goes through whole.
  ASSERT_EQ(m_db.SaveArticleContent(article, {folder / "largest", folder / "largest", folder / "largest"}, "",
                                    CDatabaseLayer::SaveCondition::Always),
            CDatabaseLayer::ContentSave::Stored);
  EXPECT_EQ(client("SELECT LENGTH(html_text), LENGTH(rich_text), LENGTH(code) FROM content_table;"),
            "65535\t65535\t65535\n");
}

TEST_F(MySQLConnectTest, NullValuesLoadAsEmpty) {
  ASSERT_TRUE(create(m_database));
  ASSERT_TRUE(m_db.CreateArticleTables());
  client("INSERT INTO content_table (node_id) VALUES (7); INSERT INTO tree_table (parent_id) VALUES (NULL);");
  const auto folder = qvtest::freshFolder();
  std::string language = "x";
  ASSERT_TRUE(m_db.LoadArticleContent(7, {folder / "h", folder / "r", folder / "c"}, language));
  EXPECT_EQ(language, "");
  EXPECT_EQ(dbtest::readFile(folder / "h"), "");
  std::vector<ArticleNodeRecord> nodes;
  ASSERT_TRUE(m_db.LoadArticleTree(nodes));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].parent_id, 0);
  EXPECT_EQ(nodes[0].name, "");
}

}  // namespace

TEST_F(MySQLConnectTest, DeletingAStageThatIsItsOwnParentSendsItsChildrenToTheTop) {
  ASSERT_TRUE(create(m_database) && m_db.CreateBookTables());
  const int stage = m_db.AddBookStage(0, "self");
  const int book = m_db.AddBook(stage, "/under/self.pdf");
  ASSERT_TRUE(stage != 0 && book != 0);
  client("UPDATE tree_table SET parent_id = id WHERE id = " + std::to_string(stage) + ";");
  m_db.DeleteBookStage(stage);
  EXPECT_EQ(client("SELECT id, parent_id FROM tree_table ORDER BY id;"), std::to_string(book) + "\t0\n");
}

// Another program deletes the stage's parent, and so moves the stage up, while this
// program deletes the stage: the deletion waits for the other to end and then moves the
// stage's children to where the stage is by then, never under the deleted parent.
TEST_F(MySQLConnectTest, DeletingAStageThatAnotherProgramMovesMeanwhileMovesItsChildrenToWhereItIs) {
  ASSERT_TRUE(create(m_database) && m_db.CreateArticleTables());
  const int top = m_db.AddArticleStage(0, "top");
  const int parent = m_db.AddArticleStage(top, "parent");
  const int stage = m_db.AddArticleStage(parent, "stage");
  const int child = m_db.AddArticle(stage, "child");
  ASSERT_TRUE(top && parent && stage && child);

  CMySQLConnect other;
  const auto& login = mariaDbTestServer();
  ASSERT_TRUE(other.Open(login.socket, m_database, login.user, login.password));
  other.BeginTransaction();
  ASSERT_TRUE(other.DeleteArticleStage(parent));  // holds the moved stage's row until it ends

  bool deleted = false;
  std::thread deletion([&] { deleted = m_db.DeleteArticleStage(stage); });
  // The deletion is under way once it waits for the other program's lock.
  while (mariaDbClient("SELECT COUNT(*) FROM information_schema.innodb_trx WHERE trx_state = 'LOCK WAIT';") != "1\n")
    std::this_thread::yield();
  EXPECT_TRUE(other.CommitTransaction());
  deletion.join();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(client("SELECT id, parent_id FROM tree_table ORDER BY id;"),
            std::to_string(top) + "\t0\n" + std::to_string(child) + "\t" + std::to_string(top) + "\n");
}

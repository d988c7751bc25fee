#pragma once
// The server back end of CDatabaseLayer: an article or book database kept as one database
// on a MySQL (MariaDB) server, reached through MySQL++. Text travels as UTF-8 on a utf8mb4
// connection in a strict session. Errors never leave an operation: the library's or the
// server's text goes to the error sink and the operation gives its failure result. When not
// connected, every operation gives its failure result without a message.

#include "database/CDatabaseLayer.h"
#include "database/ContentHash.h"
#include "database/ErrorSink.h"
#include "database/MySQLSession.h"
#include "database/MySQLWriteUnit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace mysqlpp {
class Connection;
class Transaction;
}  // namespace mysqlpp

class CMySQLConnect : public CDatabaseLayer {
 public:
  // Failures go to the process-wide default sink unless the back end is given its own.
  CMySQLConnect() : CMySQLConnect(&database::reportToDefaultErrorSink) {}
  // Failures go to `defaultReport` unless the back end is given a sink of its own; the
  // back end built as a module is handed the program's default this way.
  explicit CMySQLConnect(database::ErrorReport defaultReport);
  ~CMySQLConnect() override;

  // location: the server ("localhost" for the default socket, "host:port", or a socket path).
  bool Create(const std::string& location, const std::string& database, const std::string& user,
              const std::string& password) override;
  bool CreateArticleTables() override;
  bool CreateBookTables() override;
  bool Open(const std::string& location, const std::string& database, const std::string& user,
            const std::string& password) override;
  bool Close() override;
  void BeginTransaction() override;
  bool CommitTransaction() override;

  bool LoadBookTree(std::vector<BookNodeRecord>& nodes) override;
  int AddBookStage(int parentId, const std::string& name) override;
  bool DeleteBookStage(int id) override;
  bool RenameBookStage(int id, const std::string& name) override;
  int AddBook(int parentId, const std::string& filePath) override;
  bool AddBooks(int parentId, const std::vector<std::string>& filePaths, std::vector<int>& ids) override;
  bool DeleteBook(int id) override;
  bool DeleteBookNode(int id) override;
  bool HasNoChildren(int id) override;
  bool IsNodeGone(int id) override;
  bool StoredSubtreeIds(int rootId, std::vector<int>& ids) override;

  ContentSave SaveArticleContent(int nodeId, const database::ContentFiles& files, const std::string& language,
                                 SaveCondition condition) override;
  bool LoadArticleContent(int nodeId, const database::ContentFiles& files, std::string& language) override;

  bool LoadArticleTree(std::vector<ArticleNodeRecord>& nodes) override;
  int AddArticleStage(int parentId, const std::string& name) override;
  bool DeleteArticleStage(int id) override;
  bool RenameArticleNode(int id, const std::string& name) override;
  int AddArticle(int parentId, const std::string& name) override;
  bool DeleteArticle(int id) override;
  bool DeleteArticleNode(int id) override;

  bool IsTransactionOpen() const override;
  void RollbackTransaction() override;

  // An article's content as read from its files.
  struct ContentTexts {
    std::string html, richText, code;
  };

  // Failures go to this sink instead of the process-wide default.
  void SetErrorSink(database::ErrorSink sink);
  // Time-outs for the next connect (10 s to connect, 60 s to read or write unless set).
  void SetTimeouts(const database::MySQLTimeouts& timeouts);

 private:
  bool isConnected() const;
  void report(const std::string& text) const noexcept;
  template <typename Result, typename Work>
  Result whenConnected(Result failure, Work&& work);
  template <typename Work>
  void whenConnected(Work&& work);

  // A unit of work: a transaction of its own, or a savepoint in the caller's open batch.
  database::MySQLWriteUnit writeUnit();
  bool runSchema(const char* const* statements, size_t count);
  template <typename Record>
  bool loadTree(std::vector<Record>& nodes, const char* textColumn, std::string Record::*text);
  int insertNode(const char* statement, int parentId, const std::string& text);
  bool updateNodeText(const char* statement, int id, const std::string& text);
  bool deleteStage(const std::string& lockStage, int id, const std::string& deleteStatement);
  bool deleteByStoredType(int id, bool (CDatabaseLayer::*deleteLeaf)(int), bool (CDatabaseLayer::*deleteStage)(int));

  std::unique_ptr<mysqlpp::Connection> m_pConnection;
  std::unique_ptr<mysqlpp::Transaction> m_pTransaction;
  database::ErrorSink m_errorSink;
  database::ErrorReport m_defaultReport;
  database::MySQLTimeouts m_timeouts;
  // For each article this connection loaded or stored: the hash of what it then held, or
  // nothing when it had no content row.
  using KnownContent = std::map<int, std::optional<database::ContentHash>>;
  KnownContent m_knownContent;
  // What the articles saved within the caller's open batch will hold once it commits.
  KnownContent m_contentInBatch;
  // A stored article's content as known from now on, or from the open batch's commit when
  // the batch saved it.
  void rememberContent(int nodeId, std::optional<database::ContentHash> hash, bool saved);
  // Another database (or none) is now current: nothing is known of its articles.
  void forgetKnownContent();
  std::optional<database::ContentHash> expectedContent(int nodeId) const;
  // For each article a checked save found changed elsewhere, what it found.
  KnownContent m_foundContent;
  ContentSave storeContent(int nodeId, const ContentTexts& texts, const std::string& language, SaveCondition condition);
};

// The barrier every operation runs behind: the failure result without a message when not
// connected, and the error's text in the sink when the library or the server fails.
#include "database/ErrorBarrier.h"

#include <utility>

template <typename Result, typename Work>
Result CMySQLConnect::whenConnected(Result failure, Work&& work) {
  if (!isConnected()) return failure;
  return database::orReportedFailure(
      failure, [this](const std::string& text) { report(text); }, std::forward<Work>(work));
}

template <typename Work>
void CMySQLConnect::whenConnected(Work&& work) {
  if (!isConnected()) return;
  database::ignoringReportedFailure([this](const std::string& text) { report(text); }, std::forward<Work>(work));
}

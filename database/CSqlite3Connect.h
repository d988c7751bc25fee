#pragma once
// The file back end of CDatabaseLayer: one SQLite database file (.adb or .bdb), created in
// UTF-16le like every file of its kind. Errors never leave an operation: each gives its
// failure result and drops the message.

#include "database/CDatabaseLayer.h"
#include "database/ContentHash.h"
#include "platform/SqliteConnection.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>

class CSqlite3Connect : public CDatabaseLayer {
 public:
  CSqlite3Connect();
  ~CSqlite3Connect() override;

  bool Create(const std::string& location, const std::string& database, const std::string& user,
              const std::string& password) override;
  bool CreateArticleTables() override;
  bool CreateBookTables() override;
  bool Open(const std::string& location, const std::string& database, const std::string& user,
            const std::string& password) override;
  bool Close() override;
  void BeginTransaction() override;
  bool CommitTransaction() override;
  bool IsTransactionOpen() const override;
  void RollbackTransaction() override;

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
  bool DeleteBookNodes(const std::vector<int>& ids, const DeletionProgress& progress) override;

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
  bool DeleteArticleNodes(const std::vector<int>& ids, const DeletionProgress& progress) override;

  // How long a statement waits for a lock held by another connection (60 s unless set).
  void SetBusyTimeout(std::chrono::milliseconds timeout);
  void SetWaitObserver(std::function<void()> observer) override;

 private:
  platform::SqliteConnection& connection();  // raises "Database not open" until Create/Open
  platform::SqliteConnection& preparedConnection();
  bool runSchema(const char* const* required, size_t requiredCount, const char* const* indexes, size_t indexCount,
                 bool indexesRequired);
  template <typename Record>
  bool loadTree(std::vector<Record>& nodes, const char* textColumn, std::string Record::*text);
  int insertNode(const char* sql, int parentId, const std::string& text);
  std::int64_t insertRow(const char* sql, int parentId, const std::string& text);  // the new row id
  bool isStoredParent(int parentId);                                               // true for the top level, 0
  int insertWithinBatch(const char* sql, int parentId, const std::string& text);
  bool updateNodeText(const char* sql, int id, const std::string& text);
  bool deleteStage(int id, const std::string& parentQuery, const std::string& deleteStatement);
  bool deleteByStoredType(int id, bool (CDatabaseLayer::*deleteLeaf)(int), bool (CDatabaseLayer::*deleteStage)(int));
  struct SubtreeDeletion;
  bool deleteSubtree(const std::vector<int>& ids, const DeletionProgress& progress, const SubtreeDeletion& kind);
  struct ContentValues;
  // An article's content as this connection last loaded, stored or found it.
  struct KnownContent {
    database::ContentHash hash;  // of the stored values
    std::int64_t dataVersion;    // the file's data version then (PRAGMA data_version)
    bool present;                // false: the article had no content row
    // The same content, whatever the data version.
    bool sameContentAs(const KnownContent& other) const {
      return present == other.present && (!present || hash == other.hash);
    }
  };
  ContentSave storeContent(int nodeId, const ContentValues& content, SaveCondition condition, KnownContent& stored);
  KnownContent storedContent(int nodeId, std::int64_t dataVersion);
  bool contentUnchanged(int nodeId, std::int64_t dataVersion);
  bool contentAsFound(int nodeId, std::int64_t dataVersion);

  // Statements prepared once per connection and run again (the rows of a large import).
  // Dropped before the connection closes, and whenever the connection's handle changed.
  platform::SqliteStatement& cachedStatement(const char* sql);
  void dropCachedStatements();

  std::unique_ptr<platform::SqliteConnection> m_pConnection;
  std::map<const char*, platform::SqliteStatement> m_statements;  // after the connection: goes first
  const void* m_statementsHandle = nullptr;
  std::chrono::milliseconds m_busyTimeout = platform::SqliteConnection::kDefaultBusyTimeout;
  std::function<void()> m_waitObserver;
  // Nodes found or added within the batch now open; no deletion came since.
  std::unordered_set<int> m_storedInBatch;
  // For each article this connection loaded or stored, what it then held.
  std::map<int, KnownContent> m_knownContent;
  // For each article a checked save found changed elsewhere, what it found.
  std::map<int, KnownContent> m_foundContent;
};

// The creator registered under "sqlite3": a new back end, not yet connected.
CDatabaseLayer* CreateSqlite3Connect();
// Registers "sqlite3" in DatabaseFactory; false when the name was taken already.
bool RegisterSqlite3Connect();

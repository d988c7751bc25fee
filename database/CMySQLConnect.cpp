// Connection, schemas and transactions of the server back end.

#include "database/CMySQLConnect.h"

#include <iterator>
#include <mysql++/mysql++.h>

using database::orReportedFailure;

namespace {

const char* const kArticleTables[] = {
    "CREATE TABLE tree_table (id INT UNSIGNED AUTO_INCREMENT, parent_id INT DEFAULT 0, type INT DEFAULT 0, name "
    "char(255), PRIMARY KEY (id));",
    "CREATE TABLE content_table (id INT UNSIGNED AUTO_INCREMENT, node_id INT, html_text BLOB, rich_text BLOB, code "
    "BLOB, language char(16), PRIMARY KEY (id));",
    "CREATE INDEX i1 ON tree_table(parent_id);",
    "CREATE INDEX i2 ON tree_table(id, type);",
    "CREATE INDEX i3 ON content_table(node_id);",
};
const char* const kBookTables[] = {
    "CREATE TABLE tree_table (id INT UNSIGNED AUTO_INCREMENT, parent_id INT DEFAULT 0, type INT DEFAULT 0, "
    "path_name char(255), PRIMARY KEY (id));",
    "CREATE INDEX i1 ON tree_table(parent_id);",
    "CREATE INDEX i2 ON tree_table(id, type);",
    "CREATE INDEX i3 ON tree_table(path_name);",
};

// Exceptions on: every failure of the library arrives as an exception.
std::unique_ptr<mysqlpp::Connection> newConnection() { return std::make_unique<mysqlpp::Connection>(true); }

}  // namespace

CMySQLConnect::CMySQLConnect(database::ErrorReport defaultReport) : m_defaultReport(defaultReport) {}

// The transaction's destructor rolls back what was not committed and swallows every error;
// disconnecting does not throw. Nothing is left to report.
CMySQLConnect::~CMySQLConnect() {
  m_pTransaction.reset();
  if (isConnected()) m_pConnection->disconnect();
}

void CMySQLConnect::SetErrorSink(database::ErrorSink sink) { m_errorSink = std::move(sink); }

void CMySQLConnect::SetTimeouts(const database::MySQLTimeouts& timeouts) { m_timeouts = timeouts; }

bool CMySQLConnect::isConnected() const { return m_pConnection && m_pConnection->connected(); }

void CMySQLConnect::report(const std::string& text) const noexcept {
  if (!m_errorSink) {
    if (m_defaultReport) m_defaultReport(text);
    return;
  }
  try {
    m_errorSink(text);
  } catch (...) {
  }
}

bool CMySQLConnect::Create(const std::string& location, const std::string& database, const std::string& user,
                           const std::string& password) {
  auto reporter = [this](const std::string& text) { report(text); };
  // Only a connection made here is connected: after Close, Create answers false.
  if (!m_pConnection) {
    m_pConnection = newConnection();
    if (!orReportedFailure(false, reporter, [&] {
          database::connectMySQL(*m_pConnection, {location, 0, user, password}, {}, m_timeouts);
          return true;
        }))
      return false;
  }
  return whenConnected(false, [&] {
    // Never reuses a database: an existing one makes the statement fail. The character set is
    // the one the session speaks, not the server's default (often latin1), so that every name
    // and title the tables are given can be stored.
    database::requireNoZeroByte(database, "The database name");
    m_pConnection->query().exec("CREATE DATABASE " + database::quotedMySQLIdentifier(database) +
                                " CHARACTER SET utf8mb4");
    forgetKnownContent();
    return m_pConnection->select_db(database);
  });
}

bool CMySQLConnect::Open(const std::string& location, const std::string& database, const std::string& user,
                         const std::string& password) {
  if (!m_pConnection) m_pConnection = newConnection();
  return orReportedFailure(
      false, [this](const std::string& text) { report(text); },
      [&] {
        // Connected already: only the current database changes, and what this object knew
        // of the other database's articles does not hold for this one's.
        if (m_pConnection->connected()) {
          database::requireNoZeroByte(database, "The database name");
          forgetKnownContent();
          return m_pConnection->select_db(database);
        }
        database::connectMySQL(*m_pConnection, {location, 0, user, password}, database, m_timeouts);
        return true;
      });
}

bool CMySQLConnect::Close() {
  if (!isConnected()) return false;
  // The server drops an open transaction with the session; a transaction object kept past
  // that would let a later CommitTransaction report lost work as stored.
  m_pTransaction.reset();
  forgetKnownContent();
  m_pConnection->disconnect();
  return true;
}

void CMySQLConnect::forgetKnownContent() {
  m_knownContent.clear();
  m_contentInBatch.clear();
  m_foundContent.clear();
}

database::MySQLWriteUnit CMySQLConnect::writeUnit() {
  return database::MySQLWriteUnit(*m_pConnection, m_pTransaction != nullptr);
}

bool CMySQLConnect::runSchema(const char* const* statements, size_t count) {
  return whenConnected(false, [&] {
    mysqlpp::Query query = m_pConnection->query();
    for (size_t i = 0; i < count; ++i) query.exec(statements[i]);  // the first failure throws
    return true;
  });
}

bool CMySQLConnect::CreateArticleTables() { return runSchema(kArticleTables, std::size(kArticleTables)); }

bool CMySQLConnect::CreateBookTables() { return runSchema(kBookTables, std::size(kBookTables)); }

void CMySQLConnect::BeginTransaction() {
  whenConnected([&] {
    // The brackets do not nest: a second START TRANSACTION would commit the held work, and
    // replacing the held object would roll back the new one.
    if (m_pTransaction) return;
    m_pTransaction = std::make_unique<mysqlpp::Transaction>(*m_pConnection, false);
  });
}

bool CMySQLConnect::CommitTransaction() {
  if (!m_pTransaction) return false;
  std::unique_ptr<mysqlpp::Transaction> transaction = std::move(m_pTransaction);  // released in any case
  KnownContent contentInBatch = std::move(m_contentInBatch);
  m_contentInBatch.clear();
  return whenConnected(false, [&] {
    transaction->commit();
    for (auto& [nodeId, hash] : contentInBatch) m_knownContent[nodeId] = hash;
    return true;
  });
}

bool CMySQLConnect::IsTransactionOpen() const { return m_pTransaction != nullptr; }

void CMySQLConnect::RollbackTransaction() {
  if (!m_pTransaction) return;
  std::unique_ptr<mysqlpp::Transaction> transaction = std::move(m_pTransaction);
  m_contentInBatch.clear();
  whenConnected([&] { transaction->rollback(); });
}

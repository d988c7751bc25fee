// Article content of the server back end: one content_table row per article, written
// through MySQL++'s specialised structure so that the library quotes every value.

#include "database/CMySQLConnect.h"
#include "database/ContentFiles.h"
#include "database/ContentHash.h"
#include "database/MySQLWriteUnit.h"
#include "database/StatementText.h"

#include <mysql++/mysql++.h>
#include <mysql++/ssqls.h>

// Compared (and so the WHERE of an update) on node_id alone. Expanded here only: the macro
// defines the structure's statics.
sql_create_5(content_table, 1, 5, mysqlpp::Null<mysqlpp::sql_int_unsigned>, node_id, mysqlpp::Null<mysqlpp::sql_blob>,
             html_text, mysqlpp::Null<mysqlpp::sql_blob>, rich_text, mysqlpp::Null<mysqlpp::sql_blob>, code,
             mysqlpp::Null<std::string>, language)

    namespace {
  using database::statementText;

  const char kSelectContent[] =
      "SELECT node_id,html_text,rich_text,code,language FROM content_table WHERE node_id = %1%;";
  // Locks the row (or the gap where it goes) until the save's transaction ends.
  const char kSelectContentForUpdate[] =
      "SELECT node_id,html_text,rich_text,code,language FROM content_table WHERE node_id = %1% FOR UPDATE;";
  // Whether the node is still stored as an article; locked like the content row.
  const char kArticleNode[] = "SELECT id FROM tree_table WHERE id = %1% AND type = 1 LOCK IN SHARE MODE;";

  // MariaDB's error numbers for a lock that was not granted in time or was given up to end
  // a deadlock, and for a SIGNAL raised by a trigger.
  constexpr int kLockWaitTimeout = 1205;
  constexpr int kDeadlock = 1213;
  constexpr int kSignalRaised = 1644;

  CDatabaseLayer::ContentSave failureOf(int errorNumber) {
    switch (errorNumber) {
      case kLockWaitTimeout:
      case kDeadlock:
        return CDatabaseLayer::ContentSave::Locked;
      case kSignalRaised:
        return CDatabaseLayer::ContentSave::Refused;
      default:
        return CDatabaseLayer::ContentSave::Failed;
    }
  }

  // Sets the texts with their lengths: a byte string made from a const char* would stop at
  // the first zero byte.
  void setTexts(content_table & row, const CMySQLConnect::ContentTexts& texts, const std::string& language) {
    row.html_text = mysqlpp::sql_blob(texts.html.data(), texts.html.size());
    row.rich_text = mysqlpp::sql_blob(texts.richText.data(), texts.richText.size());
    row.code = mysqlpp::sql_blob(texts.code.data(), texts.code.size());
    row.language = language;
  }

  // A NULL value loads as empty, as the file back end reads NULL.
  std::string bytesOf(const mysqlpp::Null<mysqlpp::sql_blob>& value) {
    if (value.is_null) return {};
    return std::string(value.data.data(), value.data.length());
  }

  std::string textOf(const mysqlpp::Null<std::string>& value) { return value.is_null ? std::string() : value.data; }

  database::ContentHash hashOf(const content_table& row) {
    return database::contentHash(
        {bytesOf(row.html_text), bytesOf(row.rich_text), bytesOf(row.code), textOf(row.language)});
  }

}  // namespace

// The look at the stored row and the write are one transaction (the caller's batch, when
// one is open), with the rows locked: no other connection writes in between.
CDatabaseLayer::ContentSave CMySQLConnect::SaveArticleContent(int nodeId, const database::ContentFiles& files,
                                                              const std::string& language, SaveCondition condition) {
  if (!isConnected()) return ContentSave::Failed;
  ContentTexts texts;
  // Nothing is written unless every file was read whole.
  if (!database::readContentFile(files.html, texts.html) ||
      !database::readContentFile(files.richText, texts.richText) || !database::readContentFile(files.code, texts.code))
    return ContentSave::Failed;
  return whenConnected(ContentSave::Failed, [&] {
    try {
      return storeContent(nodeId, texts, language, condition);
    } catch (const mysqlpp::BadQuery& error) {
      report(error.what());
      return failureOf(error.errnum());
    }
  });
}

// One unit, within the caller's batch or on its own.
CDatabaseLayer::ContentSave CMySQLConnect::storeContent(int nodeId, const ContentTexts& texts,
                                                        const std::string& language, SaveCondition condition) {
  database::MySQLWriteUnit unit = writeUnit();
  mysqlpp::Query query = m_pConnection->query();
  if (condition != SaveCondition::Always && query.store(statementText(kArticleNode, nodeId)).empty())
    return ContentSave::ArticleDeleted;
  query.reset();
  mysqlpp::StoreQueryResult rows = query.store(statementText(kSelectContentForUpdate, nodeId));
  query.reset();
  const std::optional<database::ContentHash> now =
      rows.empty() ? std::nullopt : std::optional(hashOf(content_table(rows[0])));
  if (condition == SaveCondition::IfUnchanged && now != expectedContent(nodeId)) {
    m_foundContent[nodeId] = now;
    return ContentSave::ChangedElsewhere;
  }
  if (condition == SaveCondition::IfAsFound) {
    const auto found = m_foundContent.find(nodeId);
    if (found == m_foundContent.end() || found->second != now) {
      // The question comes again, about what is stored now.
      m_foundContent[nodeId] = now;
      return ContentSave::ChangedElsewhere;
    }
  }
  if (!rows.empty()) {
    const content_table stored(rows[0]);
    content_table changed = stored;
    setTexts(changed, texts, language);
    query.update(stored, changed);
  } else {
    content_table row;
    row.node_id = static_cast<mysqlpp::sql_int_unsigned>(nodeId);
    setTexts(row, texts, language);
    query.insert(row);
  }
  query.execute();  // a value too long for its column throws in the strict session
  unit.commit();
  rememberContent(nodeId, database::contentHash({texts.html, texts.richText, texts.code, language}), true);
  m_foundContent.erase(nodeId);
  return ContentSave::Stored;
}

bool CMySQLConnect::LoadArticleContent(int nodeId, const database::ContentFiles& files, std::string& language) {
  return whenConnected(false, [&] {
    mysqlpp::StoreQueryResult rows = m_pConnection->query().store(statementText(kSelectContent, nodeId));
    if (rows.empty()) {
      rememberContent(nodeId, std::nullopt, false);
      return false;
    }
    const content_table row(rows[0]);
    language = textOf(row.language);  // assigned before any output, and kept if one fails
    const bool loaded = database::writeContentFile(files.html, bytesOf(row.html_text)) &&
                        database::writeContentFile(files.richText, bytesOf(row.rich_text)) &&
                        database::writeContentFile(files.code, bytesOf(row.code));
    // Known only once the caller has it: a later checked save then stores over this row.
    if (loaded) rememberContent(nodeId, hashOf(row), false);
    return loaded;
  });
}

// Within the open batch, what the batch saved; otherwise what was last known (no content,
// when the article was neither loaded nor stored).
std::optional<database::ContentHash> CMySQLConnect::expectedContent(int nodeId) const {
  const auto inBatch = m_contentInBatch.find(nodeId);
  if (inBatch != m_contentInBatch.end()) return inBatch->second;
  const auto known = m_knownContent.find(nodeId);
  return known != m_knownContent.end() ? known->second : std::nullopt;
}

// A load reads what is committed, unless the open batch saved the article: the row it
// read then goes back to what it was when the batch rolls back.
void CMySQLConnect::rememberContent(int nodeId, std::optional<database::ContentHash> hash, bool saved) {
  const bool withinBatch = m_pTransaction && (saved || m_contentInBatch.count(nodeId) != 0);
  (withinBatch ? m_contentInBatch : m_knownContent)[nodeId] = hash;
}

// Article content of the server back end: one content_table row per article, written
// through MySQL++'s specialised structure so that the library quotes every value.

#include "database/CMySQLConnect.h"
#include "database/ContentFiles.h"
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

  struct ContentTexts {
    std::string html, richText, code;
  };

  // Sets the texts with their lengths: a byte string made from a const char* would stop at
  // the first zero byte.
  void setTexts(content_table & row, const ContentTexts& texts, const std::string& language) {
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

}  // namespace

bool CMySQLConnect::SaveArticleContent(int nodeId, const std::string&, const std::filesystem::path& htmlFile,
                                       const std::filesystem::path& richTextFile, const std::filesystem::path& codeFile,
                                       const std::string& language) {
  if (!isConnected()) return false;
  ContentTexts texts;
  // Nothing is written unless every file was read whole.
  if (!database::readContentFile(htmlFile, texts.html) || !database::readContentFile(richTextFile, texts.richText) ||
      !database::readContentFile(codeFile, texts.code))
    return false;
  return whenConnected(false, [&] {
    mysqlpp::Query query = m_pConnection->query();
    mysqlpp::StoreQueryResult rows = query.store(statementText(kSelectContent, nodeId));
    query.reset();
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
    return true;
  });
}

bool CMySQLConnect::LoadArticleContent(int nodeId, const std::string&, const std::filesystem::path& htmlFile,
                                       const std::filesystem::path& richTextFile, const std::filesystem::path& codeFile,
                                       std::string& language) {
  return whenConnected(false, [&] {
    mysqlpp::StoreQueryResult rows = m_pConnection->query().store(statementText(kSelectContent, nodeId));
    if (rows.empty()) return false;
    const content_table row(rows[0]);
    language = textOf(row.language);  // assigned before any output, and kept if one fails
    return database::writeContentFile(htmlFile, bytesOf(row.html_text)) &&
           database::writeContentFile(richTextFile, bytesOf(row.rich_text)) &&
           database::writeContentFile(codeFile, bytesOf(row.code));
  });
}

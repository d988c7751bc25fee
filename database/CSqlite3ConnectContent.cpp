// Article content of the file back end: three files and a language name in one row of
// content_table, the files stored as blobs of their exact bytes.

#include "database/CSqlite3Connect.h"
#include "database/ContentFiles.h"
#include "database/ErrorBarrier.h"
#include "database/StatementText.h"
#include "database/TransactionEnd.h"

using database::orFailure;
using database::statementText;
using platform::SqliteConnection;

namespace {

// The content rows of an article, by row id (more than one only in a file made elsewhere).
const char kContentRows[] = "SELECT id FROM content_table WHERE node_id = %1%;";
// Whether the node is still stored as an article.
const char kArticleNode[] = "SELECT 1 FROM tree_table WHERE id = %1% AND type = 1;";
const char kLastContentRowId[] = "SELECT max(id) FROM content_table;";
// ?5 the row's new id: each save renumbers the row, so that another connection can tell.
const char kUpdateContent[] =
    "UPDATE content_table SET html_text=?, rich_text=?, code=?, language=?, id=?5 WHERE node_id = %1% ;";
// Two rows for one article: both are written, and keep their ids.
const char kUpdateContentRows[] =
    "UPDATE content_table SET html_text=?, rich_text=?, code=?, language=? WHERE node_id = %1% ;";
const char kInsertContent[] =
    "INSERT INTO content_table (node_id, html_text, rich_text, code, language ) VALUES (%1%, ?, ?, ?, ?); ";
const char kLoadContent[] = "SELECT * FROM content_table WHERE node_id = %1%;";

// The bytes of one content column. The program stores blobs; a value that another tool
// stored as text is read as its UTF-8 text, not as the file's UTF-16 form of it.
bool writeColumnFile(const platform::SqliteQuery& row, const char* column, const std::filesystem::path& file) {
  const int index = row.columnIndex(column);
  if (row.isBlob(index) || row.isNull(index)) return database::writeContentFile(file, row.blobView(index));
  return database::writeContentFile(file, row.textValue(index));
}

}  // namespace

struct CSqlite3Connect::ContentValues {
  std::string html, richText, code, language;
};

CDatabaseLayer::ContentSave CSqlite3Connect::saveContent(int nodeId, const std::filesystem::path& htmlFile,
                                                         const std::filesystem::path& richTextFile,
                                                         const std::filesystem::path& codeFile,
                                                         const std::string& language, bool onlyIfUnchanged) {
  return orFailure(ContentSave::Failed, [&] {
    ContentValues content{{}, {}, {}, language};
    if (!database::readContentFile(htmlFile, content.html) ||
        !database::readContentFile(richTextFile, content.richText) ||
        !database::readContentFile(codeFile, content.code)) {
      return ContentSave::Failed;
    }
    SqliteConnection& db = connection();
    // IMMEDIATE: no other connection writes between the look at the stored row and the
    // write, and none can add a second content row for the article.
    if (db.execute(database::kBeginWrite) != 0) return ContentSave::Failed;
    std::int64_t rowId = 0;
    const ContentSave saved =
        orFailure(ContentSave::Failed, [&] { return storeContent(nodeId, content, onlyIfUnchanged, rowId); });
    const bool committed = database::commitOrRollBack(db);
    if (saved != ContentSave::Stored) return saved;
    if (!committed) return ContentSave::Failed;
    m_contentRowIds[nodeId] = rowId;
    return ContentSave::Stored;
  });
}

// Inside the write transaction; `rowId` receives the id the content was stored under.
CDatabaseLayer::ContentSave CSqlite3Connect::storeContent(int nodeId, const ContentValues& content,
                                                          bool onlyIfUnchanged, std::int64_t& rowId) {
  SqliteConnection& db = connection();
  std::size_t storedRows = 0;
  std::int64_t storedRowId = 0;
  for (auto rows = db.query(statementText(kContentRows, nodeId)); !rows.eof(); rows.nextRow(), ++storedRows)
    if (storedRows == 0) storedRowId = rows.int64Value(0);
  if (onlyIfUnchanged) {
    if (db.query(statementText(kArticleNode, nodeId)).eof()) return ContentSave::ArticleDeleted;
    const auto known = m_contentRowIds.find(nodeId);
    if (storedRowId != (known == m_contentRowIds.end() ? 0 : known->second)) return ContentSave::ChangedElsewhere;
  }
  rowId = writeContent(nodeId, storedRows, content);
  return rowId != 0 ? ContentSave::Stored : ContentSave::Failed;
}

// The row id the content is stored under; 0 when it was not stored in exactly one row.
std::int64_t CSqlite3Connect::writeContent(int nodeId, std::size_t storedRows, const ContentValues& content) {
  SqliteConnection& db = connection();
  std::int64_t newRowId = 0;
  const char* statement = kInsertContent;
  if (storedRows == 1) {
    statement = kUpdateContent;
    newRowId = db.query(kLastContentRowId).int64Value(0) + 1;
  } else if (storedRows > 1) {
    statement = kUpdateContentRows;
  }
  auto store = db.prepare(statementText(statement, nodeId));
  // Blobs, not texts: the bytes must not be converted to the file's text encoding.
  // Bound in place: the buffers outlive the statement, and the content is not doubled.
  store.bindBlobInPlace(1, content.html);
  store.bindBlobInPlace(2, content.richText);
  store.bindBlobInPlace(3, content.code);
  store.bindText(4, content.language);
  if (storedRows == 1) store.bindInt(5, newRowId);
  if (store.execute() != 1) return 0;
  return storedRows == 0 ? db.lastInsertRowId() : newRowId;
}

bool CSqlite3Connect::SaveArticleContent(int nodeId, const std::string&, const std::filesystem::path& htmlFile,
                                         const std::filesystem::path& richTextFile,
                                         const std::filesystem::path& codeFile, const std::string& language) {
  return saveContent(nodeId, htmlFile, richTextFile, codeFile, language, false) == ContentSave::Stored;
}

CDatabaseLayer::ContentSave CSqlite3Connect::SaveArticleContentIfUnchanged(int nodeId,
                                                                           const std::filesystem::path& htmlFile,
                                                                           const std::filesystem::path& richTextFile,
                                                                           const std::filesystem::path& codeFile,
                                                                           const std::string& language) {
  return saveContent(nodeId, htmlFile, richTextFile, codeFile, language, true);
}

bool CSqlite3Connect::LoadArticleContent(int nodeId, const std::string&, const std::filesystem::path& htmlFile,
                                         const std::filesystem::path& richTextFile,
                                         const std::filesystem::path& codeFile, std::string& language) {
  return orFailure(false, [&] {
    auto row = connection().query(statementText(kLoadContent, nodeId));
    if (row.eof()) {
      m_contentRowIds[nodeId] = 0;
      return false;
    }
    language = row.textValue("language");
    // A blob is written from SQLite's own copy of the column, which lasts while the query
    // stays on this row.
    const bool loaded = writeColumnFile(row, "html_text", htmlFile) &&
                        writeColumnFile(row, "rich_text", richTextFile) && writeColumnFile(row, "code", codeFile);
    // Known only once the caller has it: a later checked save then stores over this row.
    if (loaded) m_contentRowIds[nodeId] = row.int64Value("id");
    return loaded;
  });
}

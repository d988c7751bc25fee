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

const char kCountContent[] = "SELECT COUNT(*) FROM content_table WHERE node_id = %1%;";
const char kUpdateContent[] =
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

// True when exactly one row took the content.
bool CSqlite3Connect::storeContent(const char* statement, int nodeId, const std::string& html,
                                   const std::string& richText, const std::string& code, const std::string& language) {
  return orFailure(false, [&] {
    auto store = connection().prepare(statementText(statement, nodeId));
    // Blobs, not texts: the bytes must not be converted to the file's text encoding.
    // Bound in place: the buffers outlive the statement, and the content is not doubled.
    store.bindBlobInPlace(1, html);
    store.bindBlobInPlace(2, richText);
    store.bindBlobInPlace(3, code);
    store.bindText(4, language);
    return store.execute() == 1;
  });
}

bool CSqlite3Connect::SaveArticleContent(int nodeId, const std::string&, const std::filesystem::path& htmlFile,
                                         const std::filesystem::path& richTextFile,
                                         const std::filesystem::path& codeFile, const std::string& language) {
  return orFailure(false, [&] {
    std::string html, richText, code;
    if (!database::readContentFile(htmlFile, html) || !database::readContentFile(richTextFile, richText) ||
        !database::readContentFile(codeFile, code)) {
      return false;
    }
    SqliteConnection& db = connection();
    if (db.execute(database::kBeginWrite) != 0) return false;
    // Whether the row exists is asked inside the write transaction: another process cannot
    // add it in between, so an article never gets two content rows.
    const bool stored = orFailure(false, [&] {
      const bool hasContent = db.scalarInt(statementText(kCountContent, nodeId)) != 0;
      return storeContent(hasContent ? kUpdateContent : kInsertContent, nodeId, html, richText, code, language);
    });
    const bool committed = database::commitOrRollBack(db);
    return stored && committed;
  });
}

bool CSqlite3Connect::LoadArticleContent(int nodeId, const std::string&, const std::filesystem::path& htmlFile,
                                         const std::filesystem::path& richTextFile,
                                         const std::filesystem::path& codeFile, std::string& language) {
  return orFailure(false, [&] {
    auto row = connection().query(statementText(kLoadContent, nodeId));
    if (row.eof()) return false;
    language = row.textValue("language");
    // A blob is written from SQLite's own copy of the column, which lasts while the query
    // stays on this row.
    return writeColumnFile(row, "html_text", htmlFile) && writeColumnFile(row, "rich_text", richTextFile) &&
           writeColumnFile(row, "code", codeFile);
  });
}

// Article content of the file back end: three files and a language name in one row of
// content_table, the files stored as blobs of their exact bytes.

#include "database/CSqlite3Connect.h"
#include "database/ContentFiles.h"
#include "database/ErrorBarrier.h"
#include "database/StatementText.h"
#include "database/TransactionEnd.h"
#include "platform/SqliteError.h"

#include <sqlite3.h>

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
// Whether the node is still stored as an article.
const char kArticleNode[] = "SELECT 1 FROM tree_table WHERE id = %1% AND type = 1;";
// Changes only when another connection commits a change to the file.
const char kDataVersion[] = "PRAGMA data_version;";

// The bytes of one content column. The program stores blobs; a value that another tool
// stored as text is read as its UTF-8 text, not as the file's UTF-16 form of it.
std::string_view columnBytes(const platform::SqliteQuery& row, const char* column, std::string& textHolder) {
  const int index = row.columnIndex(column);
  if (row.isBlob(index) || row.isNull(index)) return row.blobView(index);
  textHolder = row.textValue(index);
  return textHolder;
}

// The stored values of a content row as the files get them, and the language.
struct RowValues {
  std::string htmlText, richTextText, codeText;
  std::string_view html, richText, code;
  std::string language;
  explicit RowValues(const platform::SqliteQuery& row)
      : html(columnBytes(row, "html_text", htmlText)),
        richText(columnBytes(row, "rich_text", richTextText)),
        code(columnBytes(row, "code", codeText)),
        language(row.textValue("language")) {}
  database::ContentHash hash() const { return database::contentHash({html, richText, code, language}); }
};

// A failed save's answer from SQLite's result code: a lock another connection kept through
// the whole wait, or a refusal (a trigger's RAISE, a constraint).
CDatabaseLayer::ContentSave failureOf(int resultCode) {
  switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return CDatabaseLayer::ContentSave::Locked;
    case SQLITE_CONSTRAINT:
      return CDatabaseLayer::ContentSave::Refused;
    default:
      return CDatabaseLayer::ContentSave::Failed;
  }
}

}  // namespace

struct CSqlite3Connect::ContentValues {
  std::string html, richText, code, language;
};

CDatabaseLayer::ContentSave CSqlite3Connect::SaveArticleContent(int nodeId, const database::ContentFiles& files,
                                                                const std::string& language, SaveCondition condition) {
  return orFailure(ContentSave::Failed, [&] {
    ContentValues content{{}, {}, {}, language};
    if (!database::readContentFile(files.html, content.html) ||
        !database::readContentFile(files.richText, content.richText) ||
        !database::readContentFile(files.code, content.code)) {
      return ContentSave::Failed;
    }
    SqliteConnection& db = connection();
    // IMMEDIATE: no other connection writes between the look at the stored row and the
    // write, and none can add a second content row for the article.
    if (const int begun = db.execute(database::kBeginWrite); begun != SQLITE_OK) return failureOf(begun);
    KnownContent stored{};
    ContentSave saved = ContentSave::Failed;
    try {
      saved = storeContent(nodeId, content, condition, stored);
    } catch (const platform::SqliteError& error) {
      saved = failureOf(error.code());
    } catch (...) {
    }
    int commitCode = SQLITE_OK;
    const bool committed = database::commitOrRollBack(db, &commitCode);
    if (saved != ContentSave::Stored) return saved;
    if (!committed) return failureOf(commitCode);
    m_knownContent[nodeId] = stored;
    m_foundContent.erase(nodeId);
    return ContentSave::Stored;
  });
}

// What the article holds now, as a KnownContent of the given data version.
CSqlite3Connect::KnownContent CSqlite3Connect::storedContent(int nodeId, std::int64_t dataVersion) {
  auto row = connection().query(statementText(kLoadContent, nodeId));
  if (row.eof()) return {{}, dataVersion, false};
  return {RowValues(row).hash(), dataVersion, true};
}

// Whether the article's stored content is still what this connection last loaded or
// stored (no content, when it did neither). Inside a transaction: when no other connection
// committed anything since, it is, and the stored row need not be read.
bool CSqlite3Connect::contentUnchanged(int nodeId, std::int64_t dataVersion) {
  const auto found = m_knownContent.find(nodeId);
  const KnownContent known = found != m_knownContent.end() ? found->second : KnownContent{};
  if (found != m_knownContent.end() && known.dataVersion == dataVersion) return true;
  return storedContent(nodeId, dataVersion).sameContentAs(known);
}

// Whether the article still holds what the last ChangedElsewhere answer found; when not,
// what it holds now is the content the next answer is about.
bool CSqlite3Connect::contentAsFound(int nodeId, std::int64_t dataVersion) {
  const KnownContent now = storedContent(nodeId, dataVersion);
  const auto found = m_foundContent.find(nodeId);
  if (found != m_foundContent.end() && now.sameContentAs(found->second)) return true;
  m_foundContent[nodeId] = now;
  return false;
}

// Inside the write transaction; `stored` receives what the article then holds.
CDatabaseLayer::ContentSave CSqlite3Connect::storeContent(int nodeId, const ContentValues& content,
                                                          SaveCondition condition, KnownContent& stored) {
  SqliteConnection& db = connection();
  const std::int64_t dataVersion = db.query(kDataVersion).int64Value(0);
  if (condition != SaveCondition::Always && db.query(statementText(kArticleNode, nodeId)).eof())
    return ContentSave::ArticleDeleted;
  if (condition == SaveCondition::IfUnchanged && !contentUnchanged(nodeId, dataVersion)) {
    m_foundContent[nodeId] = storedContent(nodeId, dataVersion);
    return ContentSave::ChangedElsewhere;
  }
  if (condition == SaveCondition::IfAsFound && !contentAsFound(nodeId, dataVersion))
    return ContentSave::ChangedElsewhere;
  const bool hasContent = db.scalarInt(statementText(kCountContent, nodeId)) != 0;
  auto store = db.prepare(statementText(hasContent ? kUpdateContent : kInsertContent, nodeId));
  // Blobs, not texts: the bytes must not be converted to the file's text encoding.
  // Bound in place: the buffers outlive the statement, and the content is not doubled.
  store.bindBlobInPlace(1, content.html);
  store.bindBlobInPlace(2, content.richText);
  store.bindBlobInPlace(3, content.code);
  store.bindText(4, content.language);
  // True when exactly one row took the content.
  if (store.execute() != 1) return ContentSave::Failed;
  stored = {database::contentHash({content.html, content.richText, content.code, content.language}), dataVersion, true};
  return ContentSave::Stored;
}

bool CSqlite3Connect::LoadArticleContent(int nodeId, const database::ContentFiles& files, std::string& language) {
  return orFailure(false, [&] {
    SqliteConnection& db = connection();
    // Taken before the row is read: a commit in between makes the next checked save compare
    // the stored row rather than take it for known.
    const std::int64_t dataVersion = db.query(kDataVersion).int64Value(0);
    auto row = db.query(statementText(kLoadContent, nodeId));
    if (row.eof()) {
      m_knownContent[nodeId] = {{}, dataVersion, false};
      return false;
    }
    // A blob is written from SQLite's own copy of the column, which lasts while the query
    // stays on this row.
    const RowValues values(row);
    language = values.language;
    const bool loaded = database::writeContentFile(files.html, values.html) &&
                        database::writeContentFile(files.richText, values.richText) &&
                        database::writeContentFile(files.code, values.code);
    // Known only once the caller has it: a later checked save then stores over this row.
    if (loaded) m_knownContent[nodeId] = {values.hash(), dataVersion, true};
    return loaded;
  });
}

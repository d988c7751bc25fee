// Tree operations of the file back end: load, add, rename, delete.

#include "database/CSqlite3Connect.h"
#include "database/ErrorBarrier.h"
#include "database/SqliteTreeRead.h"
#include "database/StatementText.h"
#include "database/TransactionEnd.h"
#include "platform/SqliteError.h"
#include "platform/SqliteSavepoint.h"

#include <cstdint>
#include <limits>
#include <optional>

using database::ignoringFailure;
using database::orFailure;
using database::statementText;
using database::storedInt;
using platform::SqliteConnection;

namespace {

const char kSelectParent[] = "SELECT parent_id FROM tree_table WHERE id=%1%;";
const char kSelectParentOfType[] = "SELECT parent_id FROM tree_table WHERE id=%1% AND type=%2%;";
const char kSelectParentOfStage[] = "SELECT parent_id FROM tree_table WHERE id=%1% AND type=0;";
const char kMoveChildrenUp[] = "UPDATE tree_table SET parent_id=%1% WHERE parent_id=%2%;";
const char kDeleteNode[] = "DELETE FROM tree_table WHERE id=%1%;";
const char kDeleteNodeOfType[] = "DELETE FROM tree_table WHERE id=%1% AND type=%2%;";
const char kDeleteArticleNode[] = "DELETE FROM tree_table WHERE id=%1% and type=%2%";
const char kDeleteArticleContent[] = "DELETE FROM content_table WHERE node_id=%1%";
const char kSelectType[] = "SELECT type FROM tree_table WHERE id=%1%;";
const char kSelectChild[] = "SELECT id FROM tree_table WHERE parent_id = %1%;";
// %1% the root id. UNION drops a node met twice, so a cycle of stored links ends the walk;
// a node with id 0 would stand for the whole top level (every top node names 0 as its
// parent), so it is neither a root nor followed.
const char kSelectSubtree[] =
    "WITH RECURSIVE subtree(id) AS (SELECT id FROM tree_table WHERE id = %1% AND id <> 0 "
    "UNION SELECT t.id FROM tree_table t JOIN subtree s ON t.parent_id = s.id WHERE t.id <> 0) "
    "SELECT id FROM subtree;";

// Names and paths are always bound: ?1 the parent id, ?2 the text.
const char kInsertBookStage[] = "INSERT INTO tree_table (parent_id, path_name) VALUES (?1, ?2);";
const char kInsertBook[] = "INSERT INTO tree_table (parent_id, type, path_name) VALUES (?1, 1, ?2);";
const char kInsertArticleStage[] = "INSERT INTO tree_table (parent_id, name, type) VALUES (?1, ?2, 0);";
const char kInsertArticle[] = "INSERT INTO tree_table (parent_id, name, type) VALUES (?1, ?2, 1);";
const char kDeleteRow[] = "DELETE FROM tree_table WHERE id=?1;";
// ?1 the id, ?2 the new text.
const char kRenameBookStage[] = "UPDATE tree_table SET path_name=?2 WHERE id=?1 AND type=0;";
const char kRenameArticleNode[] = "UPDATE tree_table SET name=?2 WHERE id=?1;";

// Bulk deletion, ?1 the id: a leaf first, then whatever else the kind deletes as a stage.
const char kDeleteLeafRow[] = "DELETE FROM tree_table WHERE id=?1 AND type=1;";
const char kDeleteArticleStageRow[] = "DELETE FROM tree_table WHERE id=?1 AND type=0;";
const char kDeleteContentRow[] = "DELETE FROM content_table WHERE node_id=?1;";
// ?1 the new parent, ?2 the deleted stage.
const char kMoveLeftChildrenUp[] = "UPDATE tree_table SET parent_id=?1 WHERE parent_id=?2;";

const char kStageDeletion[] = "delete_stage";
const char kSubtreeDeletion[] = "delete_subtree";
const char kArticleDeletion[] = "delete_article";
const char kNodeInsertion[] = "insert_node";

// A new node's id: positive, since 0 answers a failed add and stands for the top level.
int newNodeId(std::int64_t rowId) {
  if (rowId <= 0) throw platform::SqliteError(platform::SqliteError::kWrapperError, "Id out of range");
  return storedInt(rowId);
}

}  // namespace

template <typename Record>
bool CSqlite3Connect::loadTree(std::vector<Record>& nodes, const char* textColumn, std::string Record::*text) {
  return orFailure(false, [&] {
    database::readTreeTable(connection(), textColumn, text, nodes);
    return true;
  });
}

bool CSqlite3Connect::LoadBookTree(std::vector<BookNodeRecord>& nodes) {
  return loadTree(nodes, "path_name", &BookNodeRecord::path_name);
}

bool CSqlite3Connect::LoadArticleTree(std::vector<ArticleNodeRecord>& nodes) {
  return loadTree(nodes, "name", &ArticleNodeRecord::name);
}

// The insert is undone when its row id cannot be answered: no node the caller never
// learnt of stays behind. On its own an add is one savepoint; inside a caller's batch (an
// import adds thousands) a savepoint per row would cost more than the row, so a row whose
// id cannot be answered is deleted again instead.
//
// A node goes in only under the top level or a parent that is stored: another program may
// have deleted the parent. The look and the insert are one transaction, so the parent
// cannot go in between; within a batch (which holds the write lock) a parent found or
// added once is not looked up again for each row.
int CSqlite3Connect::insertNode(const char* sql, int parentId, const std::string& text) {
  return orFailure(0, [&] {
    SqliteConnection& db = connection();
    if (db.inTransaction()) return insertWithinBatch(sql, parentId, text);
    platform::SqliteSavepoint savepoint(db, kNodeInsertion);
    if (!isStoredParent(parentId)) return 0;
    const int id = newNodeId(insertRow(sql, parentId, text));
    savepoint.release();
    return id;
  });
}

bool CSqlite3Connect::isStoredParent(int parentId) {
  return parentId == 0 || !connection().query(statementText(kSelectType, parentId)).eof();
}

std::int64_t CSqlite3Connect::insertRow(const char* sql, int parentId, const std::string& text) {
  platform::SqliteStatement& insert = cachedStatement(sql);
  insert.bindInt(1, parentId);
  insert.bindText(2, text);
  insert.execute();
  return connection().lastInsertRowId();
}

int CSqlite3Connect::insertWithinBatch(const char* sql, int parentId, const std::string& text) {
  if (parentId != 0 && m_storedInBatch.count(parentId) == 0) {
    if (!isStoredParent(parentId)) return 0;
    m_storedInBatch.insert(parentId);
  }
  const std::int64_t rowId = insertRow(sql, parentId, text);
  if (rowId > 0 && rowId <= std::numeric_limits<int>::max()) {
    // An import adds its stages and then fills them: their rows need no look-up.
    m_storedInBatch.insert(static_cast<int>(rowId));
    return static_cast<int>(rowId);
  }
  platform::SqliteStatement& undo = cachedStatement(kDeleteRow);
  undo.bindInt(1, rowId);
  undo.execute();
  return 0;
}

int CSqlite3Connect::AddBookStage(int parentId, const std::string& name) {
  return insertNode(kInsertBookStage, parentId, name);
}

int CSqlite3Connect::AddBook(int parentId, const std::string& filePath) {
  return insertNode(kInsertBook, parentId, filePath);
}

int CSqlite3Connect::AddArticleStage(int parentId, const std::string& name) {
  return insertNode(kInsertArticleStage, parentId, name);
}

int CSqlite3Connect::AddArticle(int parentId, const std::string& name) {
  return insertNode(kInsertArticle, parentId, name);
}

bool CSqlite3Connect::updateNodeText(const char* sql, int id, const std::string& text) {
  return orFailure(false, [&] {
    auto update = connection().prepare(sql);
    update.bindInt(1, id);
    update.bindText(2, text);
    update.execute();
    return true;  // also when no node matched
  });
}

bool CSqlite3Connect::RenameBookStage(int id, const std::string& name) {
  return updateNodeText(kRenameBookStage, id, name);
}

bool CSqlite3Connect::RenameArticleNode(int id, const std::string& name) {
  return updateNodeText(kRenameArticleNode, id, name);
}

// Moves the stage's direct children up to the stage's parent and deletes the stage, all or
// nothing: a child is never left under a deleted stage. A savepoint rather than BEGIN, so
// that this also runs inside a batch bracketed by BeginTransaction.
bool CSqlite3Connect::deleteStage(int id, const std::string& parentQuery, const std::string& deleteStatement) {
  m_storedInBatch.clear();
  return orFailure(false, [&] {
    SqliteConnection& db = connection();
    platform::SqliteSavepoint savepoint(db, kStageDeletion);
    std::optional<std::int64_t> parentId;
    {
      auto parent = db.query(parentQuery);
      if (!parent.eof()) parentId = parent.int64Value("parent_id");
    }
    if (parentId) {
      if (*parentId == id) parentId = 0;  // a stage stored as its own parent: its children go to the top
      if (db.execute(statementText(kMoveChildrenUp, *parentId, id)) != 0) return false;
    }
    if (db.execute(deleteStatement) != 0) return false;
    savepoint.release();
    return true;
  });
}

bool CSqlite3Connect::DeleteBookStage(int id) {
  return deleteStage(id, statementText(kSelectParent, id), statementText(kDeleteNode, id));
}

bool CSqlite3Connect::DeleteArticleStage(int id) {
  return deleteStage(id, statementText(kSelectParentOfType, id, NODE_STAGE),
                     statementText(kDeleteNodeOfType, id, NODE_STAGE));
}

bool CSqlite3Connect::DeleteBook(int id) {
  m_storedInBatch.clear();
  return orFailure(false, [&] { return connection().execute(statementText(kDeleteNode, id)) == 0; });
}

// The node and its content go together or not at all: no content row outlives its node.
bool CSqlite3Connect::DeleteArticle(int id) {
  m_storedInBatch.clear();
  return orFailure(false, [&] {
    SqliteConnection& db = connection();
    platform::SqliteSavepoint savepoint(db, kArticleDeletion);
    if (db.execute(statementText(kDeleteArticleNode, id, NODE_LEAF)) != 0) return false;
    if (db.execute(statementText(kDeleteArticleContent, id)) != 0) return false;
    savepoint.release();
    return true;
  });
}

bool CSqlite3Connect::deleteByStoredType(int id, bool (CDatabaseLayer::*deleteLeaf)(int),
                                         bool (CDatabaseLayer::*deleteStage)(int)) {
  return orFailure(false, [&] {
    std::int64_t type = 0;
    {
      auto rows = connection().query(statementText(kSelectType, id));
      if (rows.eof()) return true;  // no such node: nothing to delete
      type = rows.int64Value("type");
    }
    // Through the interface, so that the back end's own operation runs.
    return (this->*(type == NODE_LEAF ? deleteLeaf : deleteStage))(id);
  });
}

bool CSqlite3Connect::DeleteBookNode(int id) {
  return deleteByStoredType(id, &CDatabaseLayer::DeleteBook, &CDatabaseLayer::DeleteBookStage);
}

bool CSqlite3Connect::DeleteArticleNode(int id) {
  return deleteByStoredType(id, &CDatabaseLayer::DeleteArticle, &CDatabaseLayer::DeleteArticleStage);
}

// What a bulk deletion does by kind: the parent query of the root (by its id), and the
// statement that deletes a node that is not a leaf (null: such a node is not deleted, as
// the article back end leaves a node of an unknown type).
struct CSqlite3Connect::SubtreeDeletion {
  const char* rootParent;
  const char* deleteStageRow;
  bool deletesContent;
};

// One statement per node, prepared once, inside one savepoint: no per-node look-up of the
// type, and no moving of children that are deleted next anyway. Stored children that the
// list does not name (added elsewhere) are moved afterwards, to where the node-by-node
// deletion would leave them: under the root's parent.
bool CSqlite3Connect::deleteSubtree(const std::vector<int>& ids, const DeletionProgress& progress,
                                    const SubtreeDeletion& kind) {
  if (ids.empty()) return true;
  m_storedInBatch.clear();
  return orFailure(false, [&] {
    SqliteConnection& db = connection();
    platform::SqliteSavepoint savepoint(db, kSubtreeDeletion);
    std::int64_t rootParent = 0;
    {
      auto parent = db.query(statementText(kind.rootParent, ids.front()));
      if (!parent.eof()) rootParent = parent.int64Value("parent_id");
    }
    if (rootParent == ids.front()) rootParent = 0;  // a stage stored as its own parent
    platform::SqliteStatement& deleteLeaf = cachedStatement(kDeleteLeafRow);
    platform::SqliteStatement& deleteStage = cachedStatement(kind.deleteStageRow);
    std::vector<int> stages;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      deleteLeaf.bindInt(1, ids[i]);
      if (deleteLeaf.execute() != 0) {
        if (kind.deletesContent) {
          platform::SqliteStatement& deleteContent = cachedStatement(kDeleteContentRow);
          deleteContent.bindInt(1, ids[i]);
          deleteContent.execute();
        }
      } else {
        deleteStage.bindInt(1, ids[i]);
        if (deleteStage.execute() != 0) stages.push_back(ids[i]);
      }
      if (progress && (i + 1) % 1024 == 0) progress(i + 1);
    }
    platform::SqliteStatement& moveUp = cachedStatement(kMoveLeftChildrenUp);
    for (int stage : stages) {
      moveUp.bindInt(1, rootParent);
      moveUp.bindInt(2, stage);
      moveUp.execute();
    }
    savepoint.release();
    if (progress) progress(ids.size());
    return true;
  });
}

bool CSqlite3Connect::DeleteBookNodes(const std::vector<int>& ids, const DeletionProgress& progress) {
  static const SubtreeDeletion books{kSelectParent, kDeleteRow, false};
  return deleteSubtree(ids, progress, books);
}

bool CSqlite3Connect::DeleteArticleNodes(const std::vector<int>& ids, const DeletionProgress& progress) {
  static const SubtreeDeletion articles{kSelectParentOfStage, kDeleteArticleStageRow, true};
  return deleteSubtree(ids, progress, articles);
}

bool CSqlite3Connect::HasNoChildren(int id) {
  return orFailure(true, [&] { return connection().query(statementText(kSelectChild, id)).eof(); });
}

bool CSqlite3Connect::IsNodeGone(int id) {
  return orFailure(false, [&] { return connection().query(statementText(kSelectType, id)).eof(); });
}

bool CSqlite3Connect::StoredSubtreeIds(int rootId, std::vector<int>& ids) {
  ids.clear();
  const bool asked = orFailure(false, [&] {
    for (auto rows = connection().query(statementText(kSelectSubtree, rootId)); !rows.eof(); rows.nextRow())
      ids.push_back(static_cast<int>(rows.int64Value(0)));
    return true;
  });
  if (!asked) ids.clear();
  return asked;
}

// A batch that is not stored answers no ids: those of its rows are free again, and the next
// add may be given one of them.
bool CSqlite3Connect::AddBooks(int parentId, const std::vector<std::string>& filePaths, std::vector<int>& ids) {
  const std::size_t before = ids.size();
  m_storedInBatch.clear();
  const bool stored = orFailure(false, [&] {
    SqliteConnection& db = connection();
    if (db.execute(database::kBeginWrite) != 0) return false;
    for (const std::string& path : filePaths) ids.push_back(AddBook(parentId, path));
    return database::commitOrRollBack(db);
  });
  if (!stored) ids.resize(before);
  return stored;
}

// Tree operations of the server back end: load, add, rename, delete.

#include "database/CMySQLConnect.h"
#include "database/MySQLWriteUnit.h"
#include "database/StatementText.h"

#include <cstdint>
#include <mysql++/mysql++.h>

using database::statementText;

namespace {

const char kSelectTree[] = "SELECT * FROM tree_table;";
// Locked until the deletion's transaction ends: no other connection moves the stage,
// deletes it or adds a child under it (an add looks at its parent row) in between.
const char kLockStage[] = "SELECT parent_id FROM tree_table WHERE id=%1% FOR UPDATE;";
const char kLockStageOfType[] = "SELECT parent_id FROM tree_table WHERE id=%1% AND type=%2% FOR UPDATE;";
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

// %1% the parent id, %2% the text as a value quoted by the connection. A row goes in only
// under the top level or a parent that is stored (another program may have deleted it); the
// look and the insert are one statement.
const char kInsertBookStage[] =
    "INSERT INTO tree_table (parent_id, path_name) SELECT %1%, %2% FROM DUAL"
    " WHERE %1% = 0 OR EXISTS (SELECT 1 FROM tree_table WHERE id = %1%);";
const char kInsertBook[] =
    "INSERT INTO tree_table (parent_id, type, path_name) SELECT %1%, 1, %2% FROM DUAL"
    " WHERE %1% = 0 OR EXISTS (SELECT 1 FROM tree_table WHERE id = %1%);";
const char kInsertArticleStage[] =
    "INSERT INTO tree_table (parent_id, name, type) SELECT %1%, %2%, 0 FROM DUAL"
    " WHERE %1% = 0 OR EXISTS (SELECT 1 FROM tree_table WHERE id = %1%);";
const char kInsertArticle[] =
    "INSERT INTO tree_table (parent_id, name, type) SELECT %1%, %2%, 1 FROM DUAL"
    " WHERE %1% = 0 OR EXISTS (SELECT 1 FROM tree_table WHERE id = %1%);";
// %1% the new text as a quoted value, %2% the id.
const char kRenameBookStage[] = "UPDATE tree_table SET path_name=%1% WHERE id=%2% AND type=0;";
const char kRenameArticleNode[] = "UPDATE tree_table SET name=%1% WHERE id=%2%;";

// A column that holds no value reads as 0; ids are 32-bit, the low 32 bits are kept.
int intField(const mysqlpp::String& field) {
  if (field.is_null()) return 0;
  return static_cast<int>(static_cast<std::uint32_t>(field.conv<long long>(0)));
}

// The field's bytes whole (a conversion through const char* would stop at a zero byte);
// NULL reads as empty rather than as the letters "NULL".
std::string textField(const mysqlpp::String& field) {
  if (field.is_null()) return {};
  return std::string(field.data(), field.length());
}

// The text column is what tells an article tree from a book tree: the other kind fails
// here, even while it has no row.
void requireField(const mysqlpp::StoreQueryResult& rows, const char* name) {
  if (static_cast<std::size_t>(rows.field_num(name)) >= rows.num_fields()) throw mysqlpp::BadFieldName(name);
}

}  // namespace

template <typename Record>
bool CMySQLConnect::loadTree(std::vector<Record>& nodes, const char* textColumn, std::string Record::*text) {
  return whenConnected(false, [&] {
    mysqlpp::StoreQueryResult rows = m_pConnection->query().store(kSelectTree);
    requireField(rows, textColumn);
    for (const mysqlpp::Row& row : rows) {
      Record node;
      node.id = intField(row["id"]);
      node.parent_id = intField(row["parent_id"]);
      node.*text = textField(row[textColumn]);
      node.type = intField(row["type"]);
      nodes.push_back(std::move(node));
    }
    return true;
  });
}

bool CMySQLConnect::LoadBookTree(std::vector<BookNodeRecord>& nodes) {
  return loadTree(nodes, "path_name", &BookNodeRecord::path_name);
}

bool CMySQLConnect::LoadArticleTree(std::vector<ArticleNodeRecord>& nodes) {
  return loadTree(nodes, "name", &ArticleNodeRecord::name);
}

int CMySQLConnect::insertNode(const char* statement, int parentId, const std::string& text) {
  return whenConnected(0, [&] {
    mysqlpp::Query query = m_pConnection->query();
    query.exec(statementText(statement, parentId, database::quotedMySQLValue(*m_pConnection, text)));
    if (query.affected_rows() == 0) return 0;  // the parent is gone
    return static_cast<int>(static_cast<std::uint32_t>(query.insert_id()));
  });
}

int CMySQLConnect::AddBookStage(int parentId, const std::string& name) {
  return insertNode(kInsertBookStage, parentId, name);
}

int CMySQLConnect::AddBook(int parentId, const std::string& filePath) {
  return insertNode(kInsertBook, parentId, filePath);
}

int CMySQLConnect::AddArticleStage(int parentId, const std::string& name) {
  return insertNode(kInsertArticleStage, parentId, name);
}

int CMySQLConnect::AddArticle(int parentId, const std::string& name) {
  return insertNode(kInsertArticle, parentId, name);
}

bool CMySQLConnect::AddBooks(int parentId, const std::vector<std::string>& filePaths, std::vector<int>& ids) {
  return whenConnected(false, [&] {
    // Inside a caller's bracket the books join its transaction.
    database::MySQLWriteUnit unit = writeUnit();
    for (const std::string& path : filePaths) ids.push_back(AddBook(parentId, path));
    unit.commit();
    return true;
  });
}

bool CMySQLConnect::updateNodeText(const char* statement, int id, const std::string& text) {
  return whenConnected(false, [&] {
    m_pConnection->query().exec(statementText(statement, database::quotedMySQLValue(*m_pConnection, text), id));
    return true;  // also when no node matched
  });
}

bool CMySQLConnect::RenameBookStage(int id, const std::string& name) {
  return updateNodeText(kRenameBookStage, id, name);
}

bool CMySQLConnect::RenameArticleNode(int id, const std::string& name) {
  return updateNodeText(kRenameArticleNode, id, name);
}

// Moves the stage's direct children up to the stage's parent, then deletes the stage, as
// one unit with the stage's row locked from the look-up on. A failing statement throws and
// undoes the rest, also inside a caller's batch, so no child is left under a deleted stage
// nor moved from a stage that stays. No stage stored: nothing to delete.
bool CMySQLConnect::deleteStage(const std::string& lockStage, int id, const std::string& deleteStatement) {
  return whenConnected(false, [&] {
    database::MySQLWriteUnit unit = writeUnit();
    mysqlpp::Query query = m_pConnection->query();
    mysqlpp::StoreQueryResult parent = query.store(lockStage);
    if (parent.empty()) return true;
    // A stage stored as its own parent hands its children to the top level: moving them
    // "up" to itself would leave them under a deleted stage, out of the tree.
    int parentId = intField(parent[0]["parent_id"]);
    if (parentId == id) parentId = 0;
    query.reset();
    query.exec(statementText(kMoveChildrenUp, parentId, id));
    query.reset();
    query.exec(deleteStatement);
    // The locked row is gone only with this statement; anything else leaves the children
    // moved from a stage that stays, so the whole deletion is undone.
    if (query.affected_rows() != 1) return false;
    unit.commit();
    return true;
  });
}

bool CMySQLConnect::DeleteBookStage(int id) {
  return deleteStage(statementText(kLockStage, id), id, statementText(kDeleteNode, id));
}

bool CMySQLConnect::DeleteArticleStage(int id) {
  return deleteStage(statementText(kLockStageOfType, id, NODE_STAGE), id,
                     statementText(kDeleteNodeOfType, id, NODE_STAGE));
}

bool CMySQLConnect::DeleteBook(int id) {
  return whenConnected(false, [&] {
    m_pConnection->query().exec(statementText(kDeleteNode, id));
    return true;
  });
}

// The node and its content go together or not at all: no content row outlives its node.
bool CMySQLConnect::DeleteArticle(int id) {
  return whenConnected(false, [&] {
    database::MySQLWriteUnit unit = writeUnit();
    mysqlpp::Query query = m_pConnection->query();
    query.exec(statementText(kDeleteArticleNode, id, NODE_LEAF));
    query.reset();
    query.exec(statementText(kDeleteArticleContent, id));
    unit.commit();
    return true;
  });
}

bool CMySQLConnect::deleteByStoredType(int id, bool (CDatabaseLayer::*deleteLeaf)(int),
                                       bool (CDatabaseLayer::*deleteStage)(int)) {
  return whenConnected(false, [&] {
    mysqlpp::StoreQueryResult rows = m_pConnection->query().store(statementText(kSelectType, id));
    if (rows.empty()) return true;  // no such node: nothing to delete
    // Through the interface, so that the back end's own operation runs.
    return (this->*(intField(rows[0]["type"]) == NODE_LEAF ? deleteLeaf : deleteStage))(id);
  });
}

bool CMySQLConnect::DeleteBookNode(int id) {
  return deleteByStoredType(id, &CDatabaseLayer::DeleteBook, &CDatabaseLayer::DeleteBookStage);
}

bool CMySQLConnect::DeleteArticleNode(int id) {
  return deleteByStoredType(id, &CDatabaseLayer::DeleteArticle, &CDatabaseLayer::DeleteArticleStage);
}

bool CMySQLConnect::HasNoChildren(int id) {
  return whenConnected(false, [&] { return m_pConnection->query().store(statementText(kSelectChild, id)).empty(); });
}

bool CMySQLConnect::IsNodeGone(int id) {
  return whenConnected(false, [&] { return m_pConnection->query().store(statementText(kSelectType, id)).empty(); });
}

bool CMySQLConnect::StoredSubtreeIds(int rootId, std::vector<int>& ids) {
  ids.clear();
  const bool asked = whenConnected(false, [&] {
    for (const mysqlpp::Row& row : m_pConnection->query().store(statementText(kSelectSubtree, rootId)))
      ids.push_back(intField(row["id"]));
    return true;
  });
  if (!asked) ids.clear();
  return asked;
}

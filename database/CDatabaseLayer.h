#pragma once
// The one interface through which the tree panes and the article document reach a
// database, whatever keeps it. No operation throws: failures are results (false, 0 for
// a new id), and a failed operation leaves the object usable.
// Texts are UTF-8.

#include "database/ContentFiles.h"
#include "database/NodeRecords.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CDatabaseLayer {
 public:
  virtual ~CDatabaseLayer() {}

  // location: the database file for a file back end, the host for a server back end;
  // database, user and password matter to a server back end only.
  virtual bool Create(const std::string& location, const std::string& database, const std::string& user,
                      const std::string& password) = 0;
  virtual bool CreateArticleTables() = 0;
  virtual bool CreateBookTables() = 0;
  virtual bool Open(const std::string& location, const std::string& database, const std::string& user,
                    const std::string& password) = 0;
  virtual bool Close() = 0;

  // Called, on the caller's thread, while an operation waits for a lock another program
  // holds on the database: as the wait starts and then several times a second until it
  // ends. It must not call this object. A back end that never waits so ignores it.
  virtual void SetWaitObserver(std::function<void()> observer) { (void)observer; }

  // Brackets a batch of changes; failures are swallowed and the brackets do not nest.
  virtual void BeginTransaction() = 0;
  // True when the held batch is now stored; false when none was held, or when the commit
  // failed, in which case the batch was rolled back (nothing of it is stored) and no
  // transaction is left open.
  virtual bool CommitTransaction() = 0;
  // Whether a transaction opened by BeginTransaction is still held: false after a commit,
  // and after a failure that made the back end give the whole transaction up.
  virtual bool IsTransactionOpen() const = 0;
  // Undoes and releases the held transaction; nothing happens when none is held.
  virtual void RollbackTransaction() = 0;

  // Appends every node to the vector (not cleared first).
  virtual bool LoadBookTree(std::vector<BookNodeRecord>& nodes) = 0;
  virtual int AddBookStage(int parentId, const std::string& name) = 0;
  // The single-node deletes answer whether the database stored the deletion: true also
  // when no node matched (there was nothing to delete), false when a statement failed,
  // and then nothing of that deletion is stored.
  virtual bool DeleteBookStage(int id) = 0;
  virtual bool RenameBookStage(int id, const std::string& name) = 0;
  virtual int AddBook(int parentId, const std::string& filePath) = 0;
  virtual bool AddBooks(int parentId, const std::vector<std::string>& filePaths, std::vector<int>& ids) = 0;
  virtual bool DeleteBook(int id) = 0;
  virtual bool DeleteBookNode(int id) = 0;
  virtual bool HasNoChildren(int id) = 0;
  // True only when the database answered that no node has the id (another program may
  // have deleted it); false when it is stored, and when the database could not be asked.
  virtual bool IsNodeGone(int id) = 0;
  // Replaces `ids` with the id of the stored node and the ids of every node stored below it,
  // each once (stored links may form a cycle); empty when the node is not stored, and for
  // the top level, 0, even where a row was stored with that id. False,
  // with `ids` empty, when the database could not be asked.
  virtual bool StoredSubtreeIds(int rootId, std::vector<int>& ids) = 0;
  // Called now and then during a bulk deletion with the number of nodes deleted so far.
  using DeletionProgress = std::function<void(std::size_t deleted)>;
  // Deletes a subtree whose ids are listed root first (database::collectSubtreeIds), as
  // DeleteBookNode on each id in turn would: a node stored below a listed stage but not
  // listed itself ends up under the root's parent. True when it ran; a back end that can
  // do it as one unit answers false and deletes nothing when any part fails.
  virtual bool DeleteBookNodes(const std::vector<int>& ids, const DeletionProgress& progress) {
    return deleteEach(ids, progress, &CDatabaseLayer::DeleteBookNode);
  }

  // What a save requires of the stored article before it writes.
  enum class SaveCondition {
    // The node is still an article, and its content is what this object last loaded or
    // stored for it (no content, when it did neither).
    IfUnchanged,
    // The node is still an article, and its content is what the last ChangedElsewhere
    // answer for it found: an overwrite the user chose on being told of that content. When
    // another program stored again meanwhile, the answer is ChangedElsewhere once more, and
    // the next IfAsFound save is about that newer content.
    IfAsFound,
    // Nothing: the content is stored under the id as it stands.
    Always,
  };
  // What the save found and did. Locked: another program kept the database locked for as
  // long as the save waits. Refused: the database refused the write (a trigger or another
  // rule of the database stopped it). Failed: any other failure.
  enum class ContentSave { Stored, Failed, ChangedElsewhere, ArticleDeleted, Locked, Refused };
  // Stores the three files whole and the language as the article's content, when the
  // stored article meets the condition. Otherwise nothing is written and the answer says
  // what changed: another program saved the article (ChangedElsewhere) or deleted it
  // (ArticleDeleted). Failed, Locked or Refused when a file cannot be read whole or the
  // database fails; nothing is then stored either.
  virtual ContentSave SaveArticleContent(int nodeId, const database::ContentFiles& files, const std::string& language,
                                         SaveCondition condition) = 0;
  // Writes the stored content into the three files and gives its language; false when the
  // article has no content row or the database or a file fails.
  virtual bool LoadArticleContent(int nodeId, const database::ContentFiles& files, std::string& language) = 0;

  // Appends every node to the vector (not cleared first).
  virtual bool LoadArticleTree(std::vector<ArticleNodeRecord>& nodes) = 0;
  // The adds answer 0 when the parent (other than the top level, 0) is no longer stored:
  // a node is never added under a parent another program deleted.
  virtual int AddArticleStage(int parentId, const std::string& name) = 0;
  virtual bool DeleteArticleStage(int id) = 0;
  virtual bool RenameArticleNode(int id, const std::string& name) = 0;
  virtual int AddArticle(int parentId, const std::string& name) = 0;
  virtual bool DeleteArticle(int id) = 0;
  virtual bool DeleteArticleNode(int id) = 0;
  // As DeleteBookNodes, for articles: an article's content goes with it.
  virtual bool DeleteArticleNodes(const std::vector<int>& ids, const DeletionProgress& progress) {
    return deleteEach(ids, progress, &CDatabaseLayer::DeleteArticleNode);
  }

 private:
  // Stops at the first deletion that was not stored.
  bool deleteEach(const std::vector<int>& ids, const DeletionProgress& progress, bool (CDatabaseLayer::*erase)(int)) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (!(this->*erase)(ids[i])) return false;
      if (progress) progress(i + 1);
    }
    return true;
  }
};

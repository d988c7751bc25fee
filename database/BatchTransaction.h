#pragma once
// One transaction around a batch of changes made through CDatabaseLayer, ended on every
// path: end() commits, and when the commit was refused (a lock held elsewhere leaves the
// back end inside the transaction) rolls back, so no later change sits in a transaction that
// nobody ends. The destructor ends it when end() did not run (an exception).

class CDatabaseLayer;

namespace database {

class BatchTransaction {
 public:
  explicit BatchTransaction(CDatabaseLayer& database);
  ~BatchTransaction();
  BatchTransaction(const BatchTransaction&) = delete;
  BatchTransaction& operator=(const BatchTransaction&) = delete;

  // Whether the transaction is still held (false once the back end gave it up).
  bool isOpen() const;
  // Commits; false when the commit was refused and the batch rolled back instead.
  bool end();
  // Undoes the whole batch: a change that failed part way stores nothing of it.
  void rollBack();

 private:
  CDatabaseLayer& m_database;
  bool m_ended = false;
};

}  // namespace database

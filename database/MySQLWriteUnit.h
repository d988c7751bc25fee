#pragma once
// One write of the server back end done as a unit: all of its statements are stored, or
// none. Outside a caller's batch it is a transaction of its own; inside one it is a
// savepoint, so that a failure undoes this write alone and leaves the batch's other changes
// to the batch's commit (a START TRANSACTION there would commit the batch early).
// The constructor and commit() throw MySQL++'s exceptions.

#include <memory>

namespace mysqlpp {
class Connection;
class Transaction;
}  // namespace mysqlpp

namespace database {

class MySQLWriteUnit {
 public:
  // `withinBatch`: the caller holds a transaction open on the connection.
  MySQLWriteUnit(mysqlpp::Connection& connection, bool withinBatch);
  // Undoes the unit unless commit() ran. Errors are swallowed: a deadlock, say, has already
  // undone the whole transaction, savepoint and all.
  ~MySQLWriteUnit();
  MySQLWriteUnit(const MySQLWriteUnit&) = delete;
  MySQLWriteUnit& operator=(const MySQLWriteUnit&) = delete;

  // Stores the unit: commits its own transaction, or hands the savepoint's changes to the
  // batch, whose commit then stores them.
  void commit();

 private:
  mysqlpp::Connection& m_connection;
  std::unique_ptr<mysqlpp::Transaction> m_own;  // null within a batch
  bool m_committed = false;
};

}  // namespace database

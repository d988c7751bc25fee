#include "platform/SqliteSavepoint.h"

#include "platform/SqliteConnection.h"
#include "platform/SqliteError.h"

#include <utility>

namespace platform {
namespace {
void executeOrRaise(SqliteConnection& connection, const std::string& sql) {
  int rc = connection.execute(sql);
  if (rc != 0) throw SqliteError(rc, "Statement failed: " + sql);
}
}  // namespace

SqliteSavepoint::SqliteSavepoint(SqliteConnection& connection, std::string name)
    : connection_(connection), name_(std::move(name)) {
  executeOrRaise(connection_, "SAVEPOINT " + name_ + ";");
}

SqliteSavepoint::~SqliteSavepoint() {
  if (!released_) rollBack();
}

void SqliteSavepoint::release() {
  executeOrRaise(connection_, "RELEASE " + name_ + ";");
  released_ = true;
}

void SqliteSavepoint::rollBack() noexcept {
  try {
    // After a full disk, an I/O error, a lock time-out and the like SQLite may already
    // have rolled back the whole transaction, savepoint included: nothing is left to undo.
    if (!connection_.isOpen() || !connection_.inTransaction()) return;
    connection_.execute("ROLLBACK TO " + name_ + ";");
    connection_.execute("RELEASE " + name_ + ";");
  } catch (const std::exception&) {
    // Nothing more can be undone here; the caller already reports the failure.
  }
}

}  // namespace platform

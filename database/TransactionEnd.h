#pragma once
// Ends a transaction that an operation opened for itself.

namespace platform {
class SqliteConnection;
}

namespace database {

// Sends "commit transaction;". When the commit fails (a lock held elsewhere, a full disk)
// the transaction is rolled back, so the connection is not left inside it, and the
// answer is false: the changes were not stored.
bool commitOrRollBack(platform::SqliteConnection& connection);

}  // namespace database

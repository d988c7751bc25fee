#pragma once
// Begins and ends a transaction that an operation opens for itself.

#include <string>

namespace platform {
class SqliteConnection;
}

namespace database {

// The statement that begins a batch of writes: IMMEDIATE, so that a lock another process
// holds is met here, before anything changed, rather than at the commit.
inline constexpr const char* kBeginWrite = "begin immediate transaction;";

// Sends "commit transaction;". When the commit fails (a lock held elsewhere, a full disk)
// the transaction is rolled back, so the connection is not left inside it (and when even
// the rollback fails the connection is closed: later operations fail rather than write
// into a transaction nobody commits); the answer is then false: nothing was stored.
// `resultCode`, when given, receives SQLite's answer to the commit (0 when stored).
bool commitOrRollBack(platform::SqliteConnection& connection, int* resultCode = nullptr);

}  // namespace database

#pragma once
// Start-up hooks for the services the programs initialise first. The networking and
// component services need nothing here, so both succeed; tests can make them fail to reach
// the programs' failure paths.

namespace platform {

bool initializeSockets();
bool initializeComponents();

// The process-wide SQLite set-up, made once at a program's start, before any connection
// opens: SQLite keeps no count of its allocations (counting takes one lock for the whole
// process on every allocation, which connections reading side by side would spend their
// time waiting on), then starts. False when a step failed, for one when SQLite had started
// already; every later call answers the first call's outcome. Any thread may call it.
bool initializeSqlite();
// Whether initializeSqlite() has succeeded: until then connections on several threads
// would wait on one another, and work is not split across them.
bool sqliteInitialized();

// For tests: the next calls fail while set.
void forceSocketInitFailure(bool fail);
void forceComponentInitFailure(bool fail);

}  // namespace platform

/*
 * Starts SQLite once per process and keeps the outcome, next to switches that make the other two
 * start-up hooks report failure.
 */
#include "platform/SystemInit.h"

#include <atomic>
#include <mutex>
#include <sqlite3.h>

namespace platform {

namespace {
std::atomic<bool> socketInitFails{false};
std::atomic<bool> componentInitFails{false};
std::atomic<bool> sqliteReady{false};
}  // namespace

bool initializeSqlite() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The configuration has to come first, because SQLite refuses it once initialized; a refusal
    // also skips the start.
    sqliteReady = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK && sqlite3_initialize() == SQLITE_OK;
  });
  return sqliteReady.load();
}

bool sqliteInitialized() { return sqliteReady.load(); }

bool initializeSockets() { return !socketInitFails.load(); }
bool initializeComponents() { return !componentInitFails.load(); }
void forceSocketInitFailure(bool fail) { socketInitFails = fail; }
void forceComponentInitFailure(bool fail) { componentInitFails = fail; }

}  // namespace platform

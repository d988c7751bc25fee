#pragma once
// The sqlite3 command-line tool as an independent reader and writer of database files,
// and as a second process that holds a lock.

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace dbtest {

// Runs `sqlite3 <database> <sql>` and answers what it printed (standard output and
// standard error together). A non-zero exit fails the current test.
std::string runSqliteTool(const std::filesystem::path& database, const std::string& sql);

// A sqlite3 process that holds a lock on the database until destroyed: an exclusive lock
// (no other connection reads or writes), or the shared lock of an open read transaction
// (others read and may write, but no other commit gets through).
class ToolLockHolder {
 public:
  enum class Kind { Exclusive, Reading };
  explicit ToolLockHolder(const std::filesystem::path& database, Kind kind = Kind::Exclusive);
  ~ToolLockHolder();
  ToolLockHolder(const ToolLockHolder&) = delete;
  ToolLockHolder& operator=(const ToolLockHolder&) = delete;

  // True once the process has the lock.
  bool locked() const { return m_locked; }
  // Lets the lock go: the process ends and its open transaction is rolled back.
  void release();

 private:
  pid_t m_pid = -1;
  int m_input = -1;
  bool m_locked = false;
};

}  // namespace dbtest

#pragma once
// The backup database beside the updater (UpdateBackup.db): one group per update run
// that replaced files, and one row per backup copy kept in the UpdateBackup folder.
//
// Every open creates the tables when they are missing and adds the installation-folder
// column to an older file. Errors of SQLite (a file that is not a database, a lock held
// longer than the busy time-out, a failed statement) are raised as platform::SqliteError
// and never caught here. One object is used by one thread at a time; the update workers
// share the process-wide object through the static functions, which serialise every call.

#include "platform/SqliteConnection.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct BackupGroupRecord {
  int id = 0;
  std::string date;  // local time, "2009-09-20 09:05:07"
};

struct BackupFileRecord {
  std::int64_t id = 0;  // the row, for deleting exactly the rows restored
  std::string path;     // the file's name as its list gave it, relative to its folder
  std::string name;     // the backup copy's file name in the UpdateBackup folder
  std::int64_t size = 0;
  // The product's installation folder; nothing for rows of older files, whose paths are
  // relative to the updater's own folder.
  std::optional<std::string> installPath;
};

class CBackupDB {
 public:

  // Opens <folder>/UpdateBackup.db, creating it when missing; with newGroup, opens a new
  // group whose id GetGroupId() then gives.
  CBackupDB(const std::filesystem::path& folder, bool newGroup,
            std::chrono::milliseconds busyTimeout = platform::SqliteConnection::kDefaultBusyTimeout);

  // Records one backup copy in this object's group (opened first when there is none).
  // True when the row was stored; raises when the statement fails.
  bool AddBackupFile(const std::string& path, const std::string& hash, std::int64_t size, const std::string& name,
                     const std::filesystem::path& installPath);
  // Deletes the group, every newer group and the file rows of this group, all or nothing.
  void DeleteGroupsFrom(int id);
  // What a rollback of group `id` leaves: the group rows from `id` on (from the next one
  // on when `keepGroup`, so rows not restored stay listed) and the given file rows, all
  // or nothing.
  void DeleteRolledBack(int id, bool keepGroup, const std::vector<std::int64_t>& restoredRows);
  // The newest group's id; -1 when there is none.
  int GetLatestGroup();
  void GetBackupGroups(std::vector<BackupGroupRecord>& groups);
  // The rows of a group that name both a path and a copy, in row order.
  void GetBackupFiles(int id, std::vector<BackupFileRecord>& files);
  int GetGroupId() const { return m_groupId; }
  // The copy names of every file row, whatever its group.
  std::vector<std::string> GetAllCopyNames();

  // The process-wide object of the update workers, in `folder` (the updater's own),
  // created at its first backup. Set before the first update run.
  static void SetSharedFolder(const std::filesystem::path& folder);
  // Starts an update run: its first backup opens a new group.
  static void BeginSharedRun();
  // AddBackupFile on the process-wide object, in the group of the current run.
  static bool AddSharedBackupFile(const std::string& path, const std::string& hash, std::int64_t size,
                                  const std::string& name, const std::filesystem::path& installPath);
  // The group the current run opened; -1 while it has backed nothing up.
  static int GetSharedRunGroup();
  // Closes the process-wide object (at exit, and between tests).
  static void DestroyShared();

 private:
  void CreateSchema();
  void OpenGroup();
  void Run(const std::string& sql);

  platform::SqliteConnection m_db;
  int m_groupId = -1;
};

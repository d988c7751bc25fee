#pragma once
// The backup group of one update run: opened in the backup database by the run's first
// backup copy, shared by the workers of all the run's products (calls are serialised),
// and rolled back as a whole when the run is cancelled. A run that backs up nothing
// opens no group.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CBackupDB;

namespace updater {

class RunBackup {
 public:
  RunBackup();
  ~RunBackup();
  RunBackup(const RunBackup&) = delete;
  RunBackup& operator=(const RunBackup&) = delete;

  // Records one backup copy (any worker thread). False when the database could not be
  // opened or the row could not be written: the file must then not be replaced.
  bool Add(const std::string& path, const std::string& hash, std::int64_t size, const std::string& backupName,
           const std::string& installFolder);

  // The group this run opened; nothing when it backed up no file.
  std::optional<int> Group() const;

 private:
  mutable std::mutex m_mutex;
  std::unique_ptr<CBackupDB> m_database;
};

}  // namespace updater

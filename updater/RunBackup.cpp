#include "updater/RunBackup.h"

#include "updater/CBackupDB.h"

namespace updater {

// Defined here, where CBackupDB is a complete type, as the unique_ptr member needs for deletion.
RunBackup::RunBackup() = default;
RunBackup::~RunBackup() = default;

bool RunBackup::Add(const std::string& path, const std::string& hash, std::int64_t size, const std::string& backupName,
                    const std::string& installFolder) {
  std::lock_guard<std::mutex> lock(m_mutex);
  try {
    // If the constructor throws, m_database stays null and the next Add tries again; otherwise all
    // rows share this one connection.
    if (!m_database) m_database = std::make_unique<CBackupDB>(true);
    return m_database->AddBackupFile(path, hash, size, backupName, installFolder);
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<int> RunBackup::Group() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_database) return std::nullopt;
  return m_database->GetGroupId();
}

}  // namespace updater

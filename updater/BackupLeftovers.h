#pragma once
// Backup copies that no row of the backup database names: a run killed while it copied
// an installed file leaves its half-made "bakXXXXXX.tmp" in the backup folder, which no
// rollback will ever use. They are removed before the next run; copies that rows name,
// and any other file of the folder, are left alone.

#include <filesystem>

namespace updater {

// Removes the unnamed copies of <moduleFolder>/UpdateBackup. Nothing is removed when
// there is no backup database or it cannot be read.
void removeUnlistedBackupCopies(const std::filesystem::path& moduleFolder);

}  // namespace updater

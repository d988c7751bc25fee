#pragma once
// Putting a backup group's copies back in place. Runs on the caller's thread with its
// own connection to the backup database; a database error is raised as
// platform::SqliteError (rows then stay as they were).
//
// A file is restored into its row's installation folder (the updater's own folder for
// rows without one), which must exist: the copy is written beside the target and
// renamed over it, with the mode the replaced file had; missing folders below it are
// created. Rows whose stored path or copy name would lead out of their folder are not
// restored. A restored file's copy and
// row are removed; a file that could not be restored keeps both, and its group stays
// listed, so the rollback can be tried again.

#include "platform/SqliteConnection.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace updater {

// Restores every file row of group `id` and deletes the groups from `id` on. Answers the
// stored paths of the files that could not be restored (empty: all were). Rolling back
// newer groups first is the caller's duty.
std::vector<std::string> RollbackGroup(
    int id, const std::filesystem::path& moduleFolder,
    std::chrono::milliseconds busyTimeout = platform::SqliteConnection::kDefaultBusyTimeout);

// RollbackGroup of the newest group, when there is one.
std::vector<std::string> RollbackLatestGroup(
    const std::filesystem::path& moduleFolder,
    std::chrono::milliseconds busyTimeout = platform::SqliteConnection::kDefaultBusyTimeout);

}  // namespace updater

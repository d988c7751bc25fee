#pragma once
// Temporary files that a killed run leaves where it was putting a file in place. Only a
// copy across file systems makes one outside the download folder: beside the file it
// replaces, which through a linked target may be any folder. Each such temporary is
// recorded in a record beside the updater, the moment it exists and before anything is
// written to it: its device, its inode and its full path. The next run removes what the
// record names, and only an exact match: a regular file at that path, of the temporaries'
// name form, that is still the very file the updater made (same device and inode). A
// file the updater did not make is never removed, whatever its name or path, and so is
// anything a record names without device and inode (a record of an older updater, or
// one the updater never wrote). No file list can write the record (UpdaterOwnFiles.h).
//
// Threads: recordTemporary from any worker (records are appended whole); the removal
// only while no worker runs.

#include <filesystem>

namespace updater {

// The record's name in the updater's folder.
inline constexpr const char* kTemporaryRecordName = "UpdateTemporaries.list";

// Adds the temporary the updater has just made to the record; false when it is not there
// (nothing is recorded then) or the record could not be written.
bool recordTemporary(const std::filesystem::path& record, const std::filesystem::path& temporary);

// Removes each temporary the record names that is still the file that was recorded, then
// the record.
void removeRecordedTemporaries(const std::filesystem::path& record);

}  // namespace updater

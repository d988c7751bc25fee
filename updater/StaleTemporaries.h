#pragma once
// Temporary files that a killed run leaves where it was putting a file in place. Only a
// copy across file systems makes one outside the download folder: beside the file it
// replaces, which through a linked target may be any folder. Each such temporary is
// recorded, by its full path, in a record beside the updater before anything is written
// to it, and the next run removes what the record names. A file the updater did not make
// is never removed, whatever its name.
//
// Threads: recordTemporary from any worker (records are appended whole); the removal
// only while no worker runs.

#include <filesystem>

namespace updater {

// The record's name in the updater's folder.
inline constexpr const char* kTemporaryRecordName = "UpdateTemporaries.list";

// Adds `temporary` to the record; false when the record could not be written.
bool recordTemporary(const std::filesystem::path& record, const std::filesystem::path& temporary);

// Removes each temporary the record names that is still there (a regular file whose name
// has the form the temporaries get), then the record.
void removeRecordedTemporaries(const std::filesystem::path& record);

}  // namespace updater

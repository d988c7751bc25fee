#pragma once
// Temporary files that a killed run leaves where it was putting a file in place. Only a
// copy across file systems makes one outside the download folder: beside the file it
// replaces, which through a linked target may be any folder of the installation. Each
// such temporary is recorded in a record beside the updater, the moment it exists and
// before anything is written to it: its device, its inode (read from its open
// descriptor) and its full path. The next run removes what the record names, and only
// an exact match: a regular file at that path, of the temporaries' exact name form
// ".<name>.XXXXXX.tmp", that is still the very file the updater made (same device and
// inode, read from the file opened without following a link), removed through its
// folder's descriptor, so that neither the folder nor the file can be swapped for
// another after the check. A file the updater did not make is never removed, whatever its
// name or path, and so is anything a record names without device and inode (a record of
// an older updater, or one the updater never wrote). No file list can write the record
// (UpdaterOwnFiles.h, InstallDestination.h).
//
// Threads: recordTemporary from any worker (records are appended whole); the removal
// only while no worker runs.

#include <filesystem>

namespace updater {

// Adds the temporary the updater has just made, open as `descriptor`, to the record;
// false when it is no regular file (nothing is recorded then) or the record could not be
// written.
bool recordTemporary(const std::filesystem::path& record, const std::filesystem::path& temporary, int descriptor);

// Removes each temporary the record names that is still the file that was recorded, then
// the record.
void removeRecordedTemporaries(const std::filesystem::path& record);

}  // namespace updater

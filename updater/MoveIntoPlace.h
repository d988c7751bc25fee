#pragma once
// Puts a whole, verified file in its place in one step: it gets its mode, is flushed to
// disk and renamed over the target, so the target never holds part of a file, and a
// running program can be replaced too. The target is a name in a held folder
// (InstallDestination.h), so the file lands in the folder that was checked. When file and
// target lie on different file systems, the file is copied through a temporary file in
// that folder instead; that temporary goes to a record first (StaleTemporaries.h), so
// that the next run can remove it when this one is killed during the copy.

#include "platform/HeldFolder.h"
#include "updater/DownloadTarget.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <system_error>

namespace updater {

// Moves the downloaded `file` (through its descriptor and held folder) to `name` in
// `folder`; once it is there, `file` is released. False, with ec, when the file could not
// be put in place; the target is then as it was. `temporaryRecord`: the record a copy's
// temporary is added to.
bool moveIntoPlace(DownloadTarget& file, const platform::HeldFolder& folder, const std::string& name, mode_t mode,
                   const std::filesystem::path& temporaryRecord, std::error_code& ec);

}  // namespace updater

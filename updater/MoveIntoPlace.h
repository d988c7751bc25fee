#pragma once
// Puts a whole, verified file in its place in one step: it gets its mode, is flushed to
// disk and renamed over the target, so the target never holds part of a file, and a
// running program can be replaced too. A target that is a symbolic link stays one: the
// file at the end of its chain is replaced. When file and target lie on different file
// systems, the file is copied through a temporary file beside the target instead; that
// temporary's path goes to a record first (StaleTemporaries.h), so that the next run can
// remove it when this one is killed during the copy.

#include <filesystem>
#include <sys/types.h>
#include <system_error>

namespace updater {

// False, with ec, when the file could not be put in place; the target is then as it was.
// `temporaryRecord`: the record a copy's temporary is added to.
bool moveIntoPlace(const std::filesystem::path& file, const std::filesystem::path& target, mode_t mode,
                   const std::filesystem::path& temporaryRecord, std::error_code& ec);

}  // namespace updater

#pragma once
// Whole-file rewrites that never leave a half-written file: the content goes to a
// temporary file in the target's folder, is flushed to disk, and is renamed over the target.
// A target that is a symbolic link stays a link: the file it points to (through any chain
// of links; a dangling link names the file to create) is the one replaced, in its folder.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

namespace platform {

class HeldFolder;

// The file a rewrite of `target` replaces: the end of its chain of symbolic links, each
// relative link read against the folder of the link. `target` itself when it is no link;
// ec says too_many_symbolic_link_levels for a loop.
std::filesystem::path resolveLinkedTarget(const std::filesystem::path& target, std::error_code& ec);

// Writes content as the whole new file at target. The replaced file's permission bits
// are kept; a new file gets 0666 less the umask. On failure the target is left as it
// was, the temporary file is removed, and ec says why.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view content, std::error_code& ec);

// Copies source to target through the same temporary-file-and-rename step, in blocks,
// so files of any size (beyond 4 GiB too) are copied without being held in memory. The
// source must be a regular file. The first form keeps the replaced file's mode (0666
// less the umask for a new file); the second gives the new file exactly `mode`.
bool copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target, std::error_code& ec);
bool copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target, mode_t mode,
                        std::error_code& ec);

// Called with the temporary file's path and open descriptor as soon as it exists, before
// anything is written to it: a caller that must find it again after a kill records it there.
using TemporaryCreated = std::function<void(const std::filesystem::path&, int descriptor)>;

// The copy into a held folder (HeldFolder.h), as `name` there, with exactly `mode`: the
// temporary file is made in that folder and renamed over `name` in it, so the file lands
// in that very folder whatever happens to its path meanwhile. A link at `name` is
// replaced, never followed: a caller that means its target resolves it first.
// `created` (when set) learns where the temporary file is.
bool copyFileIntoFolder(const std::filesystem::path& source, const HeldFolder& folder, const std::string& name,
                        mode_t mode, const TemporaryCreated& created, std::error_code& ec);

// The same from a regular file open on `sourceFd`, copied from its start whatever its
// position; the descriptor stays the caller's.
bool copyFileIntoFolder(int sourceFd, const HeldFolder& folder, const std::string& name, mode_t mode,
                        const TemporaryCreated& created, std::error_code& ec);

// Copies the whole of a regular file, in blocks, into an open descriptor (at its
// position); false, with ec, when the source cannot be read or a write fails.
bool copyFileToDescriptor(const std::filesystem::path& source, int fd, std::error_code& ec);

// Calls `use` with each block of a regular file in order, to its end; stops early, with
// false, when `use` returns false. False, with ec, when the file cannot be read.
bool readFileBlocks(const std::filesystem::path& path, const std::function<bool(std::string_view block)>& use,
                    std::error_code& ec);

// Reads a whole file; false (and ec) when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::string& content, std::error_code& ec);

}  // namespace platform

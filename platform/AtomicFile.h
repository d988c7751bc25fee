#pragma once
// Whole-file rewrites that never leave a half-written file: the content goes to a
// temporary file in the target's folder, is flushed to disk, and is renamed over the target.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

// Writes content as the whole new file at target. The replaced file's permission bits
// are kept; a new file gets 0666 less the umask. On failure the target is left as it
// was, the temporary file is removed, and ec says why.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view content, std::error_code& ec);

// Copies source to target through the same temporary-file-and-rename step.
bool copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target, std::error_code& ec);

// Reads a whole file; false (and ec) when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::string& content, std::error_code& ec);

}  // namespace platform

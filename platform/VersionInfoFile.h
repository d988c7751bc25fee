#pragma once
// Finds the VS_VERSIONINFO block of an executable file: the RT_VERSION resource of a
// PE file, or the version note of one of our own ELF binaries. Only the headers and
// the block itself are read; a truncated, hostile or foreign file gives nothing.

#include "platform/VersionInfoBlock.h"

#include <filesystem>
#include <optional>

namespace platform {

std::optional<VersionInfoBlock> readVersionInfoBlock(const std::filesystem::path& file);

// The ELF note that carries our version block: owner name and note type.
inline constexpr const char* kVersionNoteOwner = "Quirevault";
inline constexpr unsigned kVersionNoteType = 0x5156;  // "QV"

}  // namespace platform

#pragma once
// Reading one string value (such as "FileVersion") from a file's version information,
// in the two forms the programs use. Both return UTF-8 and answer "" on any failure.

#include "platform/VersionInfoBlock.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The language the main program prefers: Chinese (PRC).
inline constexpr std::uint16_t kMainProgramWantedLanguage = 0x0804;
// The language the updater prefers: neutral.
inline constexpr std::uint16_t kUpdaterWantedLanguage = 0x0000;

// Index of the preferred pair: the first exact match of wantedLanguage; else the last
// pair of the same primary language; else the last English pair met before any pair of
// the same primary language; else 0 (also for an empty table).
std::size_t PickVersionTranslation(const std::vector<TranslationPair>& pairs, std::uint16_t wantedLanguage);

// Main program: the key's string value; when the key is missing, the numeric file
// version "a.b.c.d"; "" when the file has no usable version information. Without a
// translation table the string table "<user language>04B0" is asked.
std::string GetFileVersionString(const std::filesystem::path& file, const std::string& key);

namespace updater {

// Updater: the key's string value or "". No translation table gives "" (a table shorter
// than one pair asks "<user language>04B0"); there is no numeric fallback.
std::string QueryVersionString(const std::filesystem::path& file, const std::string& key);

// QueryVersionString with the key "FileVersion".
std::string GetFileVersionString(const std::filesystem::path& file);

}  // namespace updater
}  // namespace platform

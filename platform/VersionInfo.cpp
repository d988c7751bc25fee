/*
 * Turns a file and a key into a string from the file's version block. Both programs' lookups load
 * the block, read its translation table, let PickVersionTranslation choose a language and code
 * page, and query the string table those two name. They differ in the language they want and in
 * what they answer when the table or the key is absent.
 */
#include "platform/VersionInfo.h"

#include "platform/LanguageId.h"
#include "platform/VersionInfoFile.h"

#include <cstdio>

namespace platform {
namespace {

constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr std::uint16_t kEnglishPrimaryLanguage = 0x09;
constexpr const char* kTranslationQuery = "\\VarFileInfo\\Translation";

// Each number is printed as four hex digits, so language 0x0409 with code page 0x04B0 names the
// table 040904B0; eight digits and the NUL fill the buffer exactly.
std::string stringTableQuery(std::uint16_t language, std::uint16_t codePage, const std::string& key) {
  char table[9];
  std::snprintf(table, sizeof table, "%04X%04X", language, codePage);
  return std::string("\\StringFileInfo\\") + table + "\\" + key;
}

// The table the main program and the updater fall back to: the user's language, Unicode.
std::string userLanguageQuery(const std::string& key) { return stringTableQuery(userDefaultLanguageId(), 0x04B0, key); }

// The translation must hold at least four bytes: with no pair decoded, the index 0 from
// PickVersionTranslation would read past an empty vector. Both callers test the size first.
std::string pickedTableQuery(const std::string& translation, std::uint16_t wantedLanguage, const std::string& key) {
  const auto pairs = decodeTranslationPairs(translation);
  const auto& pair = pairs[PickVersionTranslation(pairs, wantedLanguage)];
  return stringTableQuery(pair.language, pair.codePage, key);
}

std::string numericFileVersion(const VersionInfoBlock& block) {
  const auto fixed = block.fixedFileVersion();
  if (!fixed) return {};
  char text[48];
  // Each 32-bit half packs two numbers, the high 16 bits first: 0x000A0002 gives 10.2.
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", fixed->fileVersionMS >> 16, fixed->fileVersionMS & 0xFFFF,
                fixed->fileVersionLS >> 16, fixed->fileVersionLS & 0xFFFF);
  return text;
}

}  // namespace

// Wanting 0x0804 from 0x0409, 0x0404, 0x0809 answers 1: English sets 0, then 0x0404 shares the
// primary language 4 and replaces it, and the later English pair no longer counts.
std::size_t PickVersionTranslation(const std::vector<TranslationPair>& pairs, std::uint16_t wantedLanguage) {
  std::size_t preferred = 0;
  bool samePrimarySeen = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::uint16_t primary = pairs[i].language & kPrimaryLanguageMask;
    if (primary == kEnglishPrimaryLanguage && !samePrimarySeen) preferred = i;
    if (primary == (wantedLanguage & kPrimaryLanguageMask)) {
      samePrimarySeen = true;
      preferred = i;
    }
    if (pairs[i].language == wantedLanguage) return i;
  }
  return preferred;
}

std::string GetFileVersionString(const std::filesystem::path& file, const std::string& key) {
  const auto block = readVersionInfoBlock(file);
  if (!block) return {};
  const auto translation = block->query(kTranslationQuery);
  const std::string query = (translation && translation->bytes.size() >= 4)
                                ? pickedTableQuery(translation->bytes, kMainProgramWantedLanguage, key)
                                : userLanguageQuery(key);
  // A key that exists with an empty value answers the empty text; the numeric version is used only
  // when the query finds nothing.
  if (const auto value = block->query(query)) return value->text();
  return numericFileVersion(*block);
}

namespace updater {

std::string QueryVersionString(const std::filesystem::path& file, const std::string& key) {
  const auto block = readVersionInfoBlock(file);
  if (!block) return {};
  const auto translation = block->query(kTranslationQuery);
  if (!translation) return {};
  const std::string query = translation->bytes.size() < 4
                                ? userLanguageQuery(key)
                                : pickedTableQuery(translation->bytes, kUpdaterWantedLanguage, key);
  const auto value = block->query(query);
  return value ? value->text() : std::string();
}

std::string GetFileVersionString(const std::filesystem::path& file) { return QueryVersionString(file, "FileVersion"); }

}  // namespace updater
}  // namespace platform

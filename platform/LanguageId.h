#pragma once
// The user's language as a Windows language id (the value GetUserDefaultLangID gives),
// taken from the locale environment. Version resources are keyed by these ids.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr std::uint16_t kLanguageEnglishUnitedStates = 0x0409;

// The language id of a POSIX locale name such as "zh_CN.UTF-8" or "de_AT@euro":
// language and territory first, then the language alone; "C", "POSIX", empty or
// unknown names give 0x0409.
std::uint16_t languageIdForLocale(std::string_view localeName);

// The user's default language id: the first non-empty of LC_ALL, LC_MESSAGES and
// LANG, mapped by languageIdForLocale; or the value set for tests.
std::uint16_t userDefaultLanguageId();

// For tests: answer this id instead of reading the environment (nullopt restores it).
void setUserDefaultLanguageIdForTesting(std::optional<std::uint16_t> id);

}  // namespace platform

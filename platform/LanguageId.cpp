/*
 * Maps a POSIX locale name to a 16-bit language id through a fixed table, and picks the user's
 * locale from the environment. userDefaultLanguageId first looks at the atomic test override, then
 * passes the first non-empty variable to languageIdForLocale. That function tries the full name,
 * then the language alone, and ends at US English, so a caller gets an id for whatever text it
 * gives.
 */
#include "platform/LanguageId.h"

#include <atomic>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

struct LocaleLanguage {
  const char* locale;  // "ll_CC"; the first entry of a language is its default
  std::uint16_t id;
};

// Order matters: the fallback by language takes the first match, so a new territory goes after its
// language's default. With en_US first, "en_XX" gives 0x0409.
constexpr LocaleLanguage kLanguages[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809},
    {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en_SG", 0x4809}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
    {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"ja_JP", 0x0411}, {"ko_KR", 0x0412}, {"de_DE", 0x0407}, {"de_CH", 0x0807},
    {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_CO", 0x240A},
    {"es_CL", 0x340A}, {"es_US", 0x540A}, {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"da_DK", 0x0406}, {"nb_NO", 0x0414},
    {"nn_NO", 0x0814}, {"no_NO", 0x0414}, {"fi_FI", 0x040B}, {"is_IS", 0x040F}, {"ru_RU", 0x0419}, {"uk_UA", 0x0422},
    {"be_BY", 0x0423}, {"pl_PL", 0x0415}, {"cs_CZ", 0x0405}, {"sk_SK", 0x041B}, {"sl_SI", 0x0424}, {"hr_HR", 0x041A},
    {"sr_RS", 0x241A}, {"bg_BG", 0x0402}, {"ro_RO", 0x0418}, {"hu_HU", 0x040E}, {"el_GR", 0x0408}, {"tr_TR", 0x041F},
    {"et_EE", 0x0425}, {"lv_LV", 0x0426}, {"lt_LT", 0x0427}, {"he_IL", 0x040D}, {"ar_SA", 0x0401}, {"ar_EG", 0x0C01},
    {"fa_IR", 0x0429}, {"hi_IN", 0x0439}, {"th_TH", 0x041E}, {"vi_VN", 0x042A}, {"id_ID", 0x0421}, {"ms_MY", 0x043E},
    {"ca_ES", 0x0403}, {"eu_ES", 0x042D}, {"gl_ES", 0x0456},
};

// -1: read the environment; otherwise the id set for tests.
std::atomic<int> g_languageIdForTesting{-1};

// "zh_CN.UTF-8@mod" -> "zh_CN".
std::string_view stripCodesetAndModifier(std::string_view name) { return name.substr(0, name.find_first_of(".@")); }

// Without an underscore, find gives npos and the whole name is the language: "de" stays "de".
std::string_view languagePart(std::string_view name) { return name.substr(0, name.find('_')); }

}  // namespace

std::uint16_t languageIdForLocale(std::string_view localeName) {
  const std::string_view base = stripCodesetAndModifier(localeName);
  if (base.empty()) return kLanguageEnglishUnitedStates;
  for (const auto& entry : kLanguages)
    if (base == entry.locale) return entry.id;
  // "de_BE.UTF-8" has no exact entry, so "de" is compared with each entry's language and de_DE
  // gives 0x0407. Both passes are case-sensitive.
  const std::string_view language = languagePart(base);
  for (const auto& entry : kLanguages)
    if (language == languagePart(entry.locale)) return entry.id;
  return kLanguageEnglishUnitedStates;  // C, POSIX and anything unknown
}

std::uint16_t userDefaultLanguageId() {
  const int forced = g_languageIdForTesting.load();
  // Zero counts as a forced id too; only the negative marker, which no 16-bit id can equal, means
  // unset.
  if (forced >= 0) return static_cast<std::uint16_t>(forced);
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable settles it even when its name is unknown: LC_ALL=C with
    // LANG=de_DE gives 0x0409, not German.
    if (value && *value) return languageIdForLocale(value);
  }
  return kLanguageEnglishUnitedStates;
}

void setUserDefaultLanguageIdForTesting(std::optional<std::uint16_t> id) {
  g_languageIdForTesting.store(id ? static_cast<int>(*id) : -1);
}

}  // namespace platform

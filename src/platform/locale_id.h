#pragma once
// Maps a locale name ("en_US", "de-CH", "pt_BR.UTF-8@euro") to its Windows
// locale identifier (LCID). The table holds the common locales. A name whose
// country is not in the table takes the first listed locale of its language
// ("de_BE" gives 0x0407, German as spoken in Germany). A name of a language
// not in the table, and the names "C" and "POSIX", give 0x0409 (English,
// United States): the language that nearly every TrueType font names itself
// in, so the name lookup still finds its preferred record.
#include <QString>
#include <cstdint>

namespace platform {

inline constexpr std::uint32_t kFallbackLocaleId = 0x0409;

std::uint32_t localeIdFromName(const QString& localeName);

}  // namespace platform

/*
 * Turns a locale name such as "de-ch.UTF-8" into a numeric locale identifier using the fixed table
 * below. The name is first normalized to language_COUNTRY form and matched exactly. Failing that,
 * the first table entry with the same language is taken. Failing both, including for an empty
 * name, kFallbackLocaleId is returned.
 */
#include "platform/locale_id.h"

#include <array>
#include <string_view>

namespace platform {
namespace {

struct LocaleEntry {
  std::string_view name;  // language_COUNTRY
  std::uint32_t id;
};

// Within one language the first entry is the language's default.
constexpr std::array kLocales{
    LocaleEntry{"en_US", 0x0409}, LocaleEntry{"en_GB", 0x0809}, LocaleEntry{"en_AU", 0x0C09},
    LocaleEntry{"en_CA", 0x1009}, LocaleEntry{"en_NZ", 0x1409}, LocaleEntry{"en_IE", 0x1809},
    LocaleEntry{"en_ZA", 0x1C09}, LocaleEntry{"en_IN", 0x4009}, LocaleEntry{"de_DE", 0x0407},
    LocaleEntry{"de_CH", 0x0807}, LocaleEntry{"de_AT", 0x0C07}, LocaleEntry{"de_LU", 0x1007},
    LocaleEntry{"de_LI", 0x1407}, LocaleEntry{"fr_FR", 0x040C}, LocaleEntry{"fr_BE", 0x080C},
    LocaleEntry{"fr_CA", 0x0C0C}, LocaleEntry{"fr_CH", 0x100C}, LocaleEntry{"fr_LU", 0x140C},
    LocaleEntry{"es_ES", 0x0C0A}, LocaleEntry{"es_MX", 0x080A}, LocaleEntry{"es_AR", 0x2C0A},
    LocaleEntry{"es_CO", 0x240A}, LocaleEntry{"es_CL", 0x340A}, LocaleEntry{"es_US", 0x540A},
    LocaleEntry{"it_IT", 0x0410}, LocaleEntry{"it_CH", 0x0810}, LocaleEntry{"pt_BR", 0x0416},
    LocaleEntry{"pt_PT", 0x0816}, LocaleEntry{"nl_NL", 0x0413}, LocaleEntry{"nl_BE", 0x0813},
    LocaleEntry{"sv_SE", 0x041D}, LocaleEntry{"sv_FI", 0x081D}, LocaleEntry{"da_DK", 0x0406},
    LocaleEntry{"nb_NO", 0x0414}, LocaleEntry{"nn_NO", 0x0814}, LocaleEntry{"fi_FI", 0x040B},
    LocaleEntry{"is_IS", 0x040F}, LocaleEntry{"pl_PL", 0x0415}, LocaleEntry{"cs_CZ", 0x0405},
    LocaleEntry{"sk_SK", 0x041B}, LocaleEntry{"hu_HU", 0x040E}, LocaleEntry{"ro_RO", 0x0418},
    LocaleEntry{"hr_HR", 0x041A}, LocaleEntry{"sl_SI", 0x0424}, LocaleEntry{"bg_BG", 0x0402},
    LocaleEntry{"ru_RU", 0x0419}, LocaleEntry{"uk_UA", 0x0422}, LocaleEntry{"el_GR", 0x0408},
    LocaleEntry{"tr_TR", 0x041F}, LocaleEntry{"he_IL", 0x040D}, LocaleEntry{"ar_SA", 0x0401},
    LocaleEntry{"ar_EG", 0x0C01}, LocaleEntry{"fa_IR", 0x0429}, LocaleEntry{"hi_IN", 0x0439},
    LocaleEntry{"th_TH", 0x041E}, LocaleEntry{"vi_VN", 0x042A}, LocaleEntry{"id_ID", 0x0421},
    LocaleEntry{"ms_MY", 0x043E}, LocaleEntry{"ja_JP", 0x0411}, LocaleEntry{"ko_KR", 0x0412},
    LocaleEntry{"zh_CN", 0x0804}, LocaleEntry{"zh_TW", 0x0404}, LocaleEntry{"zh_HK", 0x0C04},
    LocaleEntry{"zh_SG", 0x1004}, LocaleEntry{"et_EE", 0x0425}, LocaleEntry{"lv_LV", 0x0426},
    LocaleEntry{"lt_LT", 0x0427}, LocaleEntry{"ca_ES", 0x0403}, LocaleEntry{"eu_ES", 0x042D},
    LocaleEntry{"gl_ES", 0x0456},
};

// "pt-br.UTF-8@euro" -> "pt_BR": the encoding and the modifier say nothing
// about the language.
QString normalized(const QString& localeName) {
  // The name is cut at the earliest "." or "@" after trimming. In "pt-br.UTF-8@euro" the cut at
  // "." already removes "@euro", so the second pass finds nothing to cut.
  QString name = localeName.trimmed();
  for (const QChar stop : {QLatin1Char('.'), QLatin1Char('@')}) {
    const qsizetype at = name.indexOf(stop);
    if (at >= 0) name.truncate(at);
  }
  // Hyphens become underscores, so "pt-br" and "pt_br" normalize alike.
  name.replace(QLatin1Char('-'), QLatin1Char('_'));
  // Only the first underscore splits the name. The language is lower-cased and everything after it
  // upper-cased, so "zh_hant_tw" becomes "zh_HANT_TW". That matches no entry exactly and is left
  // to the language search. A name without an underscore, such as "FR", gives just "fr".
  const qsizetype underscore = name.indexOf(QLatin1Char('_'));
  if (underscore < 0) return name.toLower();
  return name.left(underscore).toLower() + QLatin1Char('_') + name.mid(underscore + 1).toUpper();
}

// Table names are plain ASCII, so the Latin-1 conversion is exact.
QString nameOf(const LocaleEntry& entry) {
  return QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
}

}  // namespace

std::uint32_t localeIdFromName(const QString& localeName) {
  const QString name = normalized(localeName);
  for (const LocaleEntry& entry : kLocales) {
    if (nameOf(entry) == name) return entry.id;
  }
  // The language is the text before the first underscore, or the whole name when there is none. It
  // is empty only when the name is empty or starts with "_", and then the search is skipped.
  const QString language = name.section(QLatin1Char('_'), 0, 0);
  if (!language.isEmpty()) {
    // Table order decides the result. The first entry of a language wins, so "en_JM" gets en_US's
    // identifier and "es_PE" gets es_ES's.
    for (const LocaleEntry& entry : kLocales) {
      if (nameOf(entry).section(QLatin1Char('_'), 0, 0) == language) return entry.id;
    }
  }
  return kFallbackLocaleId;
}

}  // namespace platform

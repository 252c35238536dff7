/*
 * Turns the system locale's Qt name into a locale identifier.
 */
#include "platform/qt/core/system_locale_info.h"

#include "platform/locale_id.h"

#include <QLocale>

namespace platform {

// The name QLocale gives (language and territory, such as "en_US") goes through localeIdFromName.
std::uint32_t SystemLocaleInfo::systemLocaleId() { return localeIdFromName(QLocale::system().name()); }

}  // namespace platform

// Locale names of the system turned into the identifiers that name records use.
#include "platform/locale_id.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleId, CommonNamesVariantsAndFallbacks) {
  struct Case {
    const char* name;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"en_US", 0x0409},
      {"de_DE", 0x0407},
      {"de_CH", 0x0807},
      {"es_ES", 0x0C0A},
      {"ja_JP", 0x0411},
      {"zh_TW", 0x0404},
      {"pt-br", 0x0416},
      {"fr_CA.UTF-8", 0x0C0C},
      {"de_AT.UTF-8@euro", 0x0C07},
      {"de_BE", 0x0407},  // unlisted country: the language's first locale
      {"es", 0x0C0A},
      {"C", 0x0409},
      {"POSIX", 0x0409},
      {"xx_YY", 0x0409},
      {"", 0x0409},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::localeIdFromName(QString::fromLatin1(c.name)), c.id) << c.name;
  }
}

}  // namespace

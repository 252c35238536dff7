#include "shell/app_title.h"
#include "shell/settings_store.h"

#include "platform/failure.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplicationTitle, CutsAtTheLastBlankAtLeastOnce) {
  using shell::deriveApplicationTitle;
  EXPECT_EQ(deriveApplicationTitle(QStringLiteral("Tessavane"), 40), QStringLiteral("Tessavane"));
  // three words, 20 characters: the first two stay
  EXPECT_EQ(deriveApplicationTitle(QStringLiteral("Tessavane Batch Tool"), 40), QStringLiteral("Tessavane Batch"));
  // 60 characters whose last word is short lose words until 40 or less remain
  const QString sixty = QStringLiteral("Alphabetical Brightness Convertible Dimensionality Extra ab");
  ASSERT_EQ(sixty.size(), 59);
  EXPECT_EQ(deriveApplicationTitle(sixty, 40), QStringLiteral("Alphabetical Brightness Convertible"));
  EXPECT_EQ(deriveApplicationTitle(QStringLiteral("a "), 40), QStringLiteral("a"));
}

TEST(StoredValues, BooleansAndNumbers) {
  struct Case {
    const char* text;
    bool value;
  };
  for (const Case c : {Case{"True", true}, Case{"false", false}, Case{"TRUE", true}, Case{"1", true},
                       Case{"0", false}, Case{"-1", true}, Case{"0.0", false}, Case{" 3 ", true}}) {
    EXPECT_EQ(shell::toBoolean(QString::fromUtf8(c.text)), c.value) << c.text;
  }
  for (const char* bad : {"", "yes", "Tru", "1x", "on"}) {
    EXPECT_THROW(shell::toBoolean(QString::fromUtf8(bad)), platform::Failure) << bad;
  }
  EXPECT_THROW(shell::toNumber(QStringLiteral("abc")), platform::Failure);
}

}  // namespace

#include "shell/app_title.h"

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

}  // namespace

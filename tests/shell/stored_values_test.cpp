// Settings read back from their stored texts.
#include "shell/stored_values.h"

#include "platform/failure.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredValues, BooleansAndNumbers) {
  struct Case {
    const char* text;
    bool value;
  };
  for (const Case c : {Case{"True", true}, Case{"false", false}, Case{"TRUE", true}, Case{"1", true}, Case{"0", false},
                       Case{"-1", true}, Case{"0.0", false}, Case{" 3 ", true}}) {
    EXPECT_EQ(shell::toBoolean(QString::fromUtf8(c.text)), c.value) << c.text;
  }
  for (const char* bad : {"", "yes", "Tru", "1x", "on"}) {
    EXPECT_THROW(shell::toBoolean(QString::fromUtf8(bad)), platform::Failure) << bad;
  }
  EXPECT_THROW(shell::toNumber(QStringLiteral("abc")), platform::Failure);
}

}  // namespace

// A trapped procedure going on after its failures.
#include "shell/trap.h"
#include "fakes/fake_dialogs.h"
#include "platform/failure.h"
#include "shell/error_report.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Trap, GoesOnAfterAFailureAndKeepsOldValues) {
  fakes::FakeDialogs dialogs;
  shell::ErrorReport report(dialogs);
  shell::Trap trap(report, QStringLiteral("in P "));
  int value = 1;
  bool afterwards = false;
  trap.assign(100, value, []() -> int { throw platform::Failure(5, QStringLiteral("bad")); });
  const bool branch = trap.when(102, []() -> bool { throw std::runtime_error("cond"); });
  trap.run(104, [&] { afterwards = true; });
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(branch);  // a failing condition goes on into the then-branch
  EXPECT_TRUE(afterwards);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("bad\r\nin P at line 100")));
  EXPECT_TRUE(dialogs.messages[1].text.startsWith(QStringLiteral("cond\r\nin P at line 102")));
  EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Exclamation);
  EXPECT_EQ(dialogs.messages[0].buttons, platform::MessageButtons::Ok);
}

}  // namespace

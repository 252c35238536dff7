// The output folder the window starts with: the desktop folder, the home
// folder on an account without one, and a stored folder always kept.
#include "fakes/fake_world.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One start-up scenario: the path style, the fake desktop and home folders (empty for none), an
// optional stored folder, the text the folder box must show, and whether an error report is
// expected.
struct FolderCase {
  const char* name;
  platform::PathStyle style;
  QString desktop, home;
  std::optional<QString> stored;
  QString shown;
  bool reported;  // the start-up's error report at step 132
};

TEST(DefaultOutputFolder, DesktopElseHomeAndAStoredFolderIsKept) {
  using platform::PathStyle;
  const QString winDesktop = QStringLiteral("C:\\Users\\ann\\Desktop");
  const QString winHome = QStringLiteral("C:\\Users\\ann");
  // A folder taken from the desktop or home gets one trailing separator, and the root "/" gets
  // none added. A stored value, even an empty one, is shown as it is and wins over the desktop.
  const FolderCase cases[] = {
      {"desktop present", PathStyle::Windows, winDesktop, winHome, std::nullopt,
       QStringLiteral("C:\\Users\\ann\\Desktop\\"), false},
      {"no desktop folder", PathStyle::Windows, QString(), winHome, std::nullopt, QStringLiteral("C:\\Users\\ann\\"),
       false},
      {"no desktop folder, linux", PathStyle::Posix, QString(), QStringLiteral("/home/ann"), std::nullopt,
       QStringLiteral("/home/ann/"), false},
      {"home is the root", PathStyle::Posix, QString(), QStringLiteral("/"), std::nullopt, QStringLiteral("/"), false},
      {"stored folder kept", PathStyle::Windows, QString(), winHome, QStringLiteral("D:\\out\\"),
       QStringLiteral("D:\\out\\"), false},
      {"stored empty folder kept", PathStyle::Windows, winDesktop, winHome, QString(), QString(), false},
      {"neither desktop nor home", PathStyle::Windows, QString(), QString(), std::nullopt, QString(), true},
  };
  // Each case builds a fresh world, so settings and messages do not carry over between cases.
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeWorld world(c.style);
    world.desktop.desktop = c.desktop;
    world.desktop.home = c.home;
    if (c.stored) world.settings.put(QStringLiteral("Folder"), *c.stored);
    shell::AppContext context(world.services);
    // Start-up runs with empty hooks, so only its own work, such as setting up the folder, takes
    // place.
    shell::runStartup(context, {});

    EXPECT_EQ(world.view.folderText_, c.shown);
    EXPECT_EQ(world.settings.get(QStringLiteral("Folder")), c.stored);  // nothing written over it
    // Only the case with neither folder shows a report; its text names the home folder and step
    // 132.
    ASSERT_EQ(world.dialogs.messages.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      const QString text = world.dialogs.messages.front().text;
      EXPECT_TRUE(text.contains(QStringLiteral("home folder"))) << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("at line 132"))) << text.toStdString();
    }
  }
}

}  // namespace

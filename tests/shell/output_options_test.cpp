// The "Save Option" group through the main window's logic.
#include "app/main_window_controller.h"
#include "fakes/fake_world.h"

#include <gtest/gtest.h>

namespace {

using platform::Control;

struct OutputOptions : ::testing::Test {
  fakes::FakeWorld world;
  app::MainWindowController controller{world.services};
  void SetUp() override { controller.load(); }
};

TEST_F(OutputOptions, SelectingAnOptionStoresBothAndTogglesTheFolderBox) {
  world.view.setOptionSelected(Control::SaveBesideSourceOption, true);
  controller.optionClicked(Control::SaveBesideSourceOption);
  EXPECT_FALSE(world.view.outputFolderFrameEnabled_);
  EXPECT_EQ(world.settings.get(QStringLiteral("Option1")), QStringLiteral("False"));
  EXPECT_EQ(world.settings.get(QStringLiteral("Option2")), QStringLiteral("True"));

  world.view.setOptionSelected(Control::SaveToFolderOption, true);
  controller.optionClicked(Control::SaveToFolderOption);
  EXPECT_TRUE(world.view.outputFolderFrameEnabled_);
  EXPECT_EQ(world.settings.get(QStringLiteral("Option1")), QStringLiteral("True"));
  EXPECT_EQ(world.settings.get(QStringLiteral("Option2")), QStringLiteral("False"));
}

TEST_F(OutputOptions, BrowsingSetsTheFolderWithOneTrailingSeparator) {
  struct Case {
    const char* picked;
    const char* shown;
  };
  for (const Case c :
       {Case{R"(D:\out)", R"(D:\out\)"}, Case{R"(C:\)", R"(C:\)"}, Case{R"(\\server\share)", R"(\\server\share\)"}}) {
    world.dialogs.folderResults.push_back(QString::fromUtf8(c.picked));
    controller.buttonClicked(Control::BrowseButton);
    EXPECT_EQ(world.view.folderText_, QString::fromUtf8(c.shown));
    EXPECT_EQ(world.settings.get(QStringLiteral("Folder")), QString::fromUtf8(c.shown));
  }
  const auto& request = world.dialogs.folderRequests.back();
  EXPECT_EQ(request.first, QStringLiteral("Select Folder"));
  EXPECT_EQ(request.second, QString());  // always opens at the browser's own default
}

TEST_F(OutputOptions, CancellingOrAFailingBrowserKeepsTheEarlierFolder) {
  world.dialogs.folderResults.push_back(QStringLiteral("D:\\out"));
  controller.buttonClicked(Control::BrowseButton);
  controller.buttonClicked(Control::BrowseButton);  // cancelled: empty answer
  EXPECT_EQ(world.view.folderText_, QStringLiteral("D:\\out\\"));

  world.dialogs.folderFailure = platform::Failure(5, QStringLiteral("Invalid procedure call"));
  controller.buttonClicked(Control::BrowseButton);
  EXPECT_EQ(world.view.folderText_, QStringLiteral("D:\\out\\"));
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  EXPECT_EQ(world.dialogs.messages[0].text.section(QStringLiteral("\r\n"), 1, 1).section(QLatin1Char('\r'), 0, 0),
            QStringLiteral("in Orvanta2021/08/31.Form1.PushButton4_Click at line 100"));
}

TEST_F(OutputOptions, EveryChangeOfTheBoxIsStoredAndAFailedWriteIsShown) {
  world.view.setFolderText(QStringLiteral("E:\\x"));
  EXPECT_EQ(world.settings.get(QStringLiteral("Folder")), QStringLiteral("E:\\x"));
  world.view.setFolderText(QString());
  EXPECT_EQ(world.settings.get(QStringLiteral("Folder")), QString());

  world.settings.failWrites = true;
  world.view.setFolderText(QStringLiteral("F:\\y"));
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  EXPECT_TRUE(world.dialogs.messages[0].text.contains(QStringLiteral("could not be saved")));
  EXPECT_EQ(world.dialogs.messages[0].caption, QStringLiteral("Tessavane"));
}

}  // namespace

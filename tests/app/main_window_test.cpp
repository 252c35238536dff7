// The start-up sequence and the output options through the real window,
// driven offscreen.
#include "app/main_window_controller.h"
#include "fakes/fake_world.h"
#include "platform/qt/widgets/qt_main_window.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using platform::Control;

// Loading against an empty settings store sets the title and a single list column with its header
// and width. It also fills the folder box with the Desktop folder from the fake desktop.
TEST(MainWindow, StartUpThroughTheRealViewOnAnEmptyStore) {
  fakes::FakeWorld world(platform::PathStyle::Posix);
  platform::QtMainWindow window;
  world.services.view = &window;
  app::MainWindowController controller(world.services);
  controller.load();

  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessavane"));
  auto* list = qobject_cast<QTreeWidget*>(window.widgetOf(Control::FileList));
  ASSERT_EQ(list->columnCount(), 1);
  EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Photoshop File(s)"));
  EXPECT_EQ(list->columnWidth(0), 467);
  EXPECT_EQ(window.folderText(), QStringLiteral("/home/ann/Desktop/"));
  // Setting the box at start-up is a change of the box, so it is stored.
  EXPECT_EQ(world.settings.get(QStringLiteral("Folder")), QStringLiteral("/home/ann/Desktop/"));
  // With nothing stored, the save-to-folder frame starts enabled.
  EXPECT_TRUE(window.isOutputFolderFrameEnabled());
  EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST(MainWindow, OptionClicksStoreTheChoiceAndToggleTheFolderBox) {
  fakes::FakeWorld world(platform::PathStyle::Posix);
  platform::QtMainWindow window;
  world.services.view = &window;
  app::MainWindowController controller(world.services);
  controller.load();

  // click() acts like a user's click, so the controller's handlers run.
  qobject_cast<QRadioButton*>(window.widgetOf(Control::SaveBesideSourceOption))->click();
  EXPECT_FALSE(window.isOptionSelected(Control::SaveToFolderOption));
  EXPECT_TRUE(window.isOptionSelected(Control::SaveBesideSourceOption));
  EXPECT_FALSE(window.widgetOf(Control::OutputFolderBox)->isEnabled());
  // The two options are stored under separate keys as True or False text.
  EXPECT_EQ(world.settings.get(QStringLiteral("Option1")), QStringLiteral("False"));
  EXPECT_EQ(world.settings.get(QStringLiteral("Option2")), QStringLiteral("True"));

  qobject_cast<QRadioButton*>(window.widgetOf(Control::SaveToFolderOption))->click();
  // Back on save-to-folder, the browse button is enabled again.
  EXPECT_TRUE(window.widgetOf(Control::BrowseButton)->isEnabled());
  EXPECT_EQ(world.settings.get(QStringLiteral("Option1")), QStringLiteral("True"));

  // Typing into the folder box stores every change.
  auto* box = qobject_cast<QLineEdit*>(window.widgetOf(Control::OutputFolderBox));
  box->setText(QStringLiteral("/srv/out/"));
  EXPECT_EQ(world.settings.get(QStringLiteral("Folder")), QStringLiteral("/srv/out/"));
  // Clearing the box stores an empty string rather than keeping the old value.
  box->clear();
  EXPECT_EQ(world.settings.get(QStringLiteral("Folder")), QString());
}

}  // namespace

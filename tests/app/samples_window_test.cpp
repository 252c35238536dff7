// "Load Sample/Example Files" on the real window, offscreen, with the sample
// documents the build drew into the program folder.
#include "app/main_window_controller.h"
#include "fakes/fake_world.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/widgets/qt_main_window.h"
#include "samples/sample_files.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::Control;

TEST(SamplesOnWindow, TheButtonListsEverySampleBesideTheProgram) {
  const QString programFolder = QStringLiteral(TESSAVANE_BIN_DIR);
  const QStringList documents = QDir(programFolder + QStringLiteral("/Samples")).entryList(QDir::Files, QDir::Name);
  ASSERT_GE(documents.size(), 5) << "the build draws the sample documents into bin/Samples";

  fakes::FakeWorld world(platform::PathStyle::Posix);
  platform::QtMainWindow window;
  platform::PosixFileSystem fileSystem;
  world.services.view = &window;
  world.services.fileSystem = &fileSystem;
  world.desktop.program = programFolder;
  app::MainWindowController controller(world.services);
  controller.load();  // the first start records the samples
  ASSERT_TRUE(world.settings.get(QStringLiteral("Snapshot")).has_value());
  EXPECT_FALSE(world.settings.get(QStringLiteral("Snapshot"))->isEmpty());

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* button = qobject_cast<QPushButton*>(window.widgetOf(Control::LoadSamplesButton));
  ASSERT_EQ(button->text(), QStringLiteral("Load Sample/Example Files"));
  QTest::mouseClick(button, Qt::LeftButton);

  QSet<QString> listed;
  for (int i = 1; i <= window.listCount(); ++i) listed.insert(window.listText(i));
  QSet<QString> expected;
  for (const QString& name : documents) expected.insert(programFolder + QStringLiteral("/Samples/") + name);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(window.listCount(), documents.size());
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  EXPECT_EQ(world.dialogs.messages[0].text, samples::kOpenSamplesQuestion);
  EXPECT_TRUE(world.desktop.openedFolders.isEmpty());  // answered No

  // For the documentation: a picture of the window as the user sees it now.
  if (const char* folder = std::getenv("TESSAVANE_SCREENSHOT_DIR")) {
    QTest::qWait(200);
    EXPECT_TRUE(window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/samples-loaded.png")));
  }

  // A second press adds nothing more.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(window.listCount(), documents.size());
}

}  // namespace

// Files named on the window's command line ("Open with" in a file manager):
// how each argument is read, and that they reach the list as a drop would.
#include "app/command_line_files.h"
#include "app/main_window_controller.h"
#include "fakes/fake_world.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/widgets/qt_main_window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the table holds the arguments, the full paths expected in order, and how many
// arguments should be reported as problems.
struct ArgumentCase {
  const char* name;
  QStringList arguments;
  QStringList paths;
  int problems;
};

TEST(CommandLineFiles, EachFormOfArgumentBecomesAFullPathOrAProblem) {
  // Relative arguments resolve against this folder, which is passed in rather than taken from the
  // process, so 'sub/../b.psd' becomes the folder plus '/b.psd'.
  const QString cwd = QStringLiteral("/home/ann/work");
  // A rejected argument does not stop the others: the remote address and the unknown option each
  // count one problem, while the path after them is kept. After '--', even a dash-led name and a
  // second '--' are paths. An empty argument is dropped without a problem.
  const ArgumentCase cases[] = {
      {"nothing", {}, {}, 0},
      {"absolute path", {QStringLiteral("/data/a.psd")}, {QStringLiteral("/data/a.psd")}, 0},
      {"relative path", {QStringLiteral("sub/../b.psd")}, {QStringLiteral("/home/ann/work/b.psd")}, 0},
      {"file address with escapes",
       {QStringLiteral("file:///data/my%20pictures/c.psd")},
       {QStringLiteral("/data/my pictures/c.psd")},
       0},
      {"order kept, duplicates kept",
       {QStringLiteral("/x/2.psd"), QStringLiteral("/x/1.psd"), QStringLiteral("/x/2.psd")},
       {QStringLiteral("/x/2.psd"), QStringLiteral("/x/1.psd"), QStringLiteral("/x/2.psd")},
       0},
      {"a name with a colon is a path", {QStringLiteral("a:b.psd")}, {QStringLiteral("/home/ann/work/a:b.psd")}, 0},
      {"remote address",
       {QStringLiteral("https://example.com/a.psd"), QStringLiteral("/d.psd")},
       {QStringLiteral("/d.psd")},
       1},
      {"unknown option", {QStringLiteral("--verbose"), QStringLiteral("/e.psd")}, {QStringLiteral("/e.psd")}, 1},
      {"options end at --",
       {QStringLiteral("--"), QStringLiteral("-dash.psd"), QStringLiteral("--")},
       {QStringLiteral("/home/ann/work/-dash.psd"), QStringLiteral("/home/ann/work/--")},
       0},
      {"empty argument", {QString()}, {}, 0},
  };
  // The case name goes into each failure message, so a failing row can be told apart.
  for (const ArgumentCase& c : cases) {
    const app::CommandLineFiles files = app::commandLineFiles(c.arguments, cwd);
    EXPECT_EQ(files.paths, c.paths) << c.name;
    EXPECT_EQ(files.problems.size(), c.problems) << c.name;
  }
  // This separate check asserts that the problem text quotes the rejected address itself.
  const app::CommandLineFiles remote = app::commandLineFiles({QStringLiteral("sftp://host/a.psd")}, cwd);
  ASSERT_EQ(remote.problems.size(), 1);
  EXPECT_TRUE(remote.problems[0].contains(QStringLiteral("sftp://host/a.psd")));
}

// The real window: files and a folder from the command line are added after
// start-up as a drop adds them (the folder walked); no files, no change.
TEST(CommandLineFiles, OpenedFilesJoinTheListAsADropWouldAddThem) {
  // The files are real and empty, because the window is fed by the POSIX file system rather than a
  // fake.
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString root = temp.path();
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("folder")));
  for (const char* name : {"a.psd", "folder/b.psb", "folder/~skip.psd"}) {
    QFile file(root + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The fake world supplies the other services. Only the view and the file system are swapped for
  // real ones before the controller is built.
  fakes::FakeWorld world(platform::PathStyle::Posix);
  platform::QtMainWindow window;
  platform::PosixFileSystem fileSystem;
  world.services.view = &window;
  world.services.fileSystem = &fileSystem;
  app::MainWindowController controller(world.services);
  controller.load();

  // An empty list must leave the window's list empty.
  controller.openFiles({});
  EXPECT_EQ(window.listCount(), 0);

  // Passes a bare name relative to the temporary folder and a file address of the subfolder.
  const app::CommandLineFiles files = app::commandLineFiles(
      {QStringLiteral("a.psd"), QStringLiteral("file://") + root + QStringLiteral("/folder")}, root);
  controller.openFiles(files.paths);
  QStringList listed;
  // List rows are read from 1 to listCount.
  for (int i = 1; i <= window.listCount(); ++i) listed.append(window.listText(i));
  // The folder is walked: b.psb is listed, while '~skip.psd' is not.
  EXPECT_EQ(listed, (QStringList{root + QStringLiteral("/a.psd"), root + QStringLiteral("/folder/b.psb")}));
  // No dialog message was raised for any of the files.
  EXPECT_TRUE(world.dialogs.messages.empty());
}

}  // namespace

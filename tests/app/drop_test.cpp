// Dropping onto the real window's file list, offscreen: the drag events a
// file manager sends, carrying file URLs, and a text-only drag.
#include "app/main_window_controller.h"
#include "fakes/fake_world.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/widgets/qt_main_window.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Uses the real window and the real file system, with the controller built but never loaded. Drag
// events go straight to the list's viewport, which is where a drag from outside arrives.
class DropOnWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    world.services.view = &window;
    world.services.fileSystem = &fileSystem;
    controller = std::make_unique<app::MainWindowController>(world.services);
    viewport = qobject_cast<QAbstractScrollArea*>(window.widgetOf(platform::Control::FileList))->viewport();
    ASSERT_NE(viewport, nullptr);
  }

  // Creates an empty file under the temporary folder, making its parent folders first, and returns
  // the full path.
  QString makeFile(const QString& relative) {
    const QString path = temp.path() + QLatin1Char('/') + relative;
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }

  // Sends what a drag source sends on entering the list; true when the
  // window offers a drop.
  bool dragEnters(const QMimeData& data) {
    // The window must accept both the enter and the move that follows for a drop to be offered.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    return enter.isAccepted() && move.isAccepted();
  }

  void drops(const QMimeData& data) {
    QDropEvent drop(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
  }

  // Reads the entries through the view's 1-based indices.
  QStringList listed() const {
    QStringList out;
    for (int i = 1; i <= window.listCount(); ++i) out.append(window.listText(i));
    return out;
  }

  QTemporaryDir temp;
  platform::QtMainWindow window;
  platform::PosixFileSystem fileSystem;
  fakes::FakeWorld world{platform::PathStyle::Posix};
  std::unique_ptr<app::MainWindowController> controller;
  QWidget* viewport = nullptr;
};

// first is dropped twice and appears twice, so duplicates are kept. The folder becomes a.psd and
// sub/b.png in its place, without ~a.psd and .hidden, and everything goes after the entry already
// listed.
TEST_F(DropOnWindowTest, FilesAndFoldersAreAddedInTheOrderDropped) {
  const QString first = makeFile(QStringLiteral("first.txt"));
  makeFile(QStringLiteral("folder/a.psd"));
  makeFile(QStringLiteral("folder/~a.psd"));
  makeFile(QStringLiteral("folder/.hidden"));
  makeFile(QStringLiteral("folder/sub/b.png"));
  const QString last = makeFile(QStringLiteral("last.psd"));
  window.listAdd(QStringLiteral("/already/there.psd"));

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(temp.path() + QStringLiteral("/folder")),
                QUrl::fromLocalFile(last), QUrl::fromLocalFile(first)});
  ASSERT_TRUE(dragEnters(data));
  drops(data);
  EXPECT_EQ(listed(),
            (QStringList{QStringLiteral("/already/there.psd"), first, temp.path() + QStringLiteral("/folder/a.psd"),
                         temp.path() + QStringLiteral("/folder/sub/b.png"), last, first}));
  EXPECT_TRUE(world.dialogs.messages.empty());
  // Dropping shows no message and writes no setting.
  EXPECT_TRUE(world.settings.writes.isEmpty());
}

TEST_F(DropOnWindowTest, DragsWithoutLocalFilesAreRefused) {
  QMimeData text;
  text.setText(QStringLiteral("/some/path.psd"));
  // Plain text that looks like a path is not a file URL, so the drag is refused.
  EXPECT_FALSE(dragEnters(text));
  // The drop is sent anyway, to show that nothing is added without an accepted drag.
  drops(text);

  QMimeData remote;
  // A remote URL is not a local file, so it is refused the same way.
  remote.setUrls({QUrl(QStringLiteral("https://example.org/a.psd"))});
  EXPECT_FALSE(dragEnters(remote));
  drops(remote);

  EXPECT_EQ(window.listCount(), 0);
  EXPECT_TRUE(world.dialogs.messages.empty());
}

}  // namespace

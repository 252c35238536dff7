// Editing the real window's file list, offscreen: the mouse and key events
// the list receives reach the editing logic the way it expects them.
#include "app/main_window_controller.h"
#include "fakes/fake_world.h"
#include "platform/qt/widgets/qt_main_window.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using platform::Control;

// Real window with five entries, /data/a.psd to /data/e.psd, shown so that the items have real
// rectangles. Mouse events go to the list's viewport, as the system delivers them.
class ListEditingOnWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.services.view = &window;
    world.desktop.program = QStringLiteral(TESSAVANE_BIN_DIR);  // holds drag.ico
    controller = std::make_unique<app::MainWindowController>(world.services);
    controller->load();
    list = qobject_cast<QTreeWidget*>(window.widgetOf(Control::FileList));
    viewport = list->viewport();
    for (const char* name : {"a.psd", "b.psd", "c.psd", "d.psd", "e.psd"}) {
      window.listAdd(QStringLiteral("/data/") + QLatin1String(name));
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Takes a 1-based entry index like the view's, turns it into the tree's 0-based row and returns
  // that row's centre in viewport coordinates.
  QPoint centreOf(int index) const { return list->visualItemRect(list->topLevelItem(index - 1)).center(); }
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    // The button that changed is always the left one; held gives the buttons still down after the
    // event, so a release passes none.
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
  }
  void press(int index) { mouse(QEvent::MouseButtonPress, centreOf(index), Qt::LeftButton); }
  void dragTo(int index) { mouse(QEvent::MouseMove, centreOf(index), Qt::LeftButton); }
  void release(int index) { mouse(QEvent::MouseButtonRelease, centreOf(index), Qt::NoButton); }
  // What the system sends for a double-click: press, release, double-click, release.
  void doubleClick(int index) {
    press(index);
    release(index);
    mouse(QEvent::MouseButtonDblClick, centreOf(index), Qt::LeftButton);
    release(index);
  }
  QStringList names() const {
    QStringList out;
    // Each entry is /data/x.psd, and /data/ is six characters long, so the character at index 6 is
    // the letter.
    for (int i = 1; i <= window.listCount(); ++i) out.append(window.listText(i).mid(6, 1));
    return out;
  }

  fakes::FakeWorld world{platform::PathStyle::Posix};
  platform::QtMainWindow window;
  std::unique_ptr<app::MainWindowController> controller;
  QTreeWidget* list = nullptr;
  QWidget* viewport = nullptr;
};

TEST_F(ListEditingOnWindowTest, PressingAnEntryAndMovingDownCarriesIt) {
  // Pressing selects entry 3.
  press(3);
  EXPECT_EQ(window.listSelectedIndex(), 3);
  // The drag image from the program folder shows while the button is held.
  EXPECT_EQ(viewport->cursor().shape(), Qt::BitmapCursor);
  // Moving over 4 and then 5 carries c down, so d and e each shift up one.
  dragTo(4);
  dragTo(5);
  release(5);
  EXPECT_EQ(names(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e"),
                                  QStringLiteral("c")}));
  EXPECT_EQ(window.listSelectedIndex(), 5);
  // After the release the pointer is the arrow again.
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ListEditingOnWindowTest, WithoutTheDragImageTheDragStillWorks) {
  QTemporaryDir empty;
  // A program folder without the drag image: the drag still works with the plain arrow, and no
  // message is shown.
  world.desktop.program = empty.path();
  press(1);
  EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
  dragTo(2);
  release(2);
  EXPECT_EQ(names().mid(0, 2), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
  EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST_F(ListEditingOnWindowTest, DeleteKeyDoubleClickAndClearList) {
  press(2);
  release(2);
  // Delete removes the selected entry, b.
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(names(), (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}));
  // Double-clicking entry 3, now d, removes it.
  doubleClick(3);
  EXPECT_EQ(names(), (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e")}));

  window.setMousePointer(platform::pointer::kHourglass);  // busy: refused
  // While the busy pointer is set, Clear List leaves all three entries.
  QTest::mouseClick(qobject_cast<QPushButton*>(window.widgetOf(Control::ClearListButton)), Qt::LeftButton);
  EXPECT_EQ(window.listCount(), 3);
  window.setMousePointer(platform::pointer::kDefault);
  QTest::mouseClick(qobject_cast<QPushButton*>(window.widgetOf(Control::ClearListButton)), Qt::LeftButton);
  EXPECT_EQ(window.listCount(), 0);
  EXPECT_TRUE(world.dialogs.messages.empty());
}

}  // namespace

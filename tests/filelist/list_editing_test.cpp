// Removing, clearing and reordering entries of the file list against the fake
// window: what the Delete key, the double-click and "Clear List" remove, when
// they refuse, and how the in-list drag exchanges texts and scrolls.
#include "filelist/list_editing.h"
#include "fakes/fake_world.h"
#include "shell/error_report.h"

#include <gtest/gtest.h>

namespace {

namespace pointer = platform::pointer;
using fakes::FakeMainView;

struct ListEditingFixture : ::testing::Test {
  fakes::FakeWorld world;
  shell::AppContext context{world.services};
  filelist::ListEditing editing{context};

  void fill(const QStringList& texts) {
    for (const QString& t : texts) world.view.listAdd(t);
  }
  // A point inside the row at a 1-based position, in list coordinates.
  static QPoint row(int index) { return {40, (index - 1) * FakeMainView::kRowHeight + 5}; }
  // The user presses on a row: the list selects it, then reports the press
  // and the item click.
  void pressOn(int index) {
    world.view.listSelect(index);
    editing.mousePressed();
    editing.itemClicked();
  }
  QStringList texts() const { return world.view.texts(); }
};

QStringList letters(const char* text) {
  QStringList out;
  for (const char* c = text; *c; ++c) out.append(QString(QLatin1Char(*c)));
  return out;
}

// --- removing and clearing

TEST_F(ListEditingFixture, DeleteKeyAndDoubleClickRemoveTheSelectedEntry) {
  const std::function<void(filelist::ListEditing&)> removers[] = {
      [](filelist::ListEditing& e) { e.keyDown(platform::kDeleteKeyCode); },
      [](filelist::ListEditing& e) { e.doubleClicked(); },
  };
  for (const auto& remove : removers) {
    world.view.listClear();
    fill(letters("abcd"));
    world.view.listSelect(2);
    remove(editing);
    EXPECT_EQ(texts(), letters("acd"));
    // The later entries moved up: the former third is now second.
    EXPECT_EQ(world.view.listText(2), QStringLiteral("c"));
  }
}

TEST_F(ListEditingFixture, OtherKeysLeaveTheListAlone) {
  fill(letters("abc"));
  world.view.listSelect(1);
  for (int key : {8, 13, 45, 47, 68}) editing.keyDown(key);
  EXPECT_EQ(texts(), letters("abc"));
}

TEST_F(ListEditingFixture, RemovalAndClearingAreRefusedWhileBusy) {
  fill(letters("abc"));
  world.view.listSelect(2);
  world.view.setMousePointer(pointer::kHourglass);
  editing.keyDown(platform::kDeleteKeyCode);
  editing.doubleClicked();
  editing.clearClick();
  EXPECT_EQ(texts(), letters("abc"));
  EXPECT_TRUE(world.dialogs.messages.empty());
  EXPECT_EQ(world.view.mousePointer(), pointer::kHourglass);
}

TEST_F(ListEditingFixture, RemovalOnAnEmptyListOrWithoutSelectionDoesNothing) {
  editing.keyDown(platform::kDeleteKeyCode);
  editing.doubleClicked();
  EXPECT_EQ(world.view.listCount(), 0);

  fill(letters("ab"));
  editing.keyDown(platform::kDeleteKeyCode);
  editing.doubleClicked();
  EXPECT_EQ(texts(), letters("ab"));
  EXPECT_TRUE(world.dialogs.messages.empty());
}

TEST_F(ListEditingFixture, ClearEmptiesTheListWithoutAQuestion) {
  fill(letters("abcde"));
  world.view.listSelect(4);
  editing.clearClick();
  EXPECT_EQ(world.view.listCount(), 0);
  EXPECT_TRUE(world.dialogs.messages.empty());
  editing.clearClick();  // an empty list stays empty, silently
  EXPECT_TRUE(world.dialogs.messages.empty());
}

// --- the in-list drag

TEST_F(ListEditingFixture, ItemClickTakesTheSelectedEntryAndShowsTheDragImage) {
  fill(letters("abc"));
  pressOn(2);
  EXPECT_EQ(editing.dragItem(), world.view.listItemAt(2));
  EXPECT_EQ(world.view.listPointer_, pointer::kCustom);
  EXPECT_EQ(world.view.listMouseIcon_, QStringLiteral("C:\\Program Files\\Tessavane\\drag.ico"));
  EXPECT_TRUE(editing.buttonDown());
  editing.mouseReleased();
  EXPECT_FALSE(editing.buttonDown());
  EXPECT_EQ(world.view.listPointer_, pointer::kArrow);
  // The entry stays the one a later press-and-move carries.
  EXPECT_EQ(editing.dragItem(), world.view.listItemAt(2));
}

TEST_F(ListEditingFixture, DraggingTheThirdOfFiveDownOverTheFourthAndFifthMakesItLast) {
  fill(letters("abcde"));
  pressOn(3);
  editing.mouseMoved(row(3));  // still over its own row: nothing
  EXPECT_EQ(texts(), letters("abcde"));
  editing.mouseMoved(row(4));
  EXPECT_EQ(texts(), letters("abdce"));
  EXPECT_EQ(world.view.listSelectedIndex(), 4);
  editing.mouseMoved(row(5));
  EXPECT_EQ(texts(), letters("abdec"));
  EXPECT_EQ(world.view.listSelectedIndex(), 5);
  EXPECT_EQ(editing.dragItem(), world.view.listItemAt(5));
  editing.mouseReleased();
  editing.mouseMoved(row(1));  // released: the move only resets the pointer
  EXPECT_EQ(texts(), letters("abdec"));
}

TEST_F(ListEditingFixture, AJumpOverSeveralRowsExchangesOnlyTheTwoConcerned) {
  fill(letters("abcde"));
  pressOn(1);
  editing.mouseMoved(row(4));
  EXPECT_EQ(texts(), letters("dbcae"));
  EXPECT_EQ(world.view.listSelectedIndex(), 4);
}

TEST_F(ListEditingFixture, ADuplicateTextIsPassedOverAndTheDragGoesOnFromTheSameRow) {
  fill(QStringList{QStringLiteral("x.psd"), QStringLiteral("y.psd"), QStringLiteral("x.psd"), QStringLiteral("z.psd")});
  pressOn(1);
  editing.mouseMoved(row(2));
  EXPECT_EQ(texts(), (QStringList{QStringLiteral("y.psd"), QStringLiteral("x.psd"), QStringLiteral("x.psd"),
                                  QStringLiteral("z.psd")}));
  const std::vector<int> scrolledBefore = world.view.ensuredVisible_;
  editing.mouseMoved(row(3));  // same text: nothing changes, not even the selection
  EXPECT_EQ(world.view.listSelectedIndex(), 2);
  EXPECT_EQ(editing.dragItem(), world.view.listItemAt(2));
  EXPECT_EQ(world.view.ensuredVisible_, scrolledBefore);
  editing.mouseMoved(row(4));  // the drag goes on from row 2
  EXPECT_EQ(texts(), (QStringList{QStringLiteral("y.psd"), QStringLiteral("z.psd"), QStringLiteral("x.psd"),
                                  QStringLiteral("x.psd")}));
  // Texts that differ only in letter case are different texts.
  world.view.listClear();
  fill(QStringList{QStringLiteral("a.psd"), QStringLiteral("A.psd")});
  pressOn(1);
  editing.mouseMoved(row(2));
  EXPECT_EQ(texts(), (QStringList{QStringLiteral("A.psd"), QStringLiteral("a.psd")}));
}

TEST_F(ListEditingFixture, PressAndMoveWithoutADraggedEntryChangesNothing) {
  fill(letters("abc"));
  editing.mousePressed();
  editing.mouseMoved(row(2));
  editing.mouseMoved(row(3));
  EXPECT_EQ(texts(), letters("abc"));
  EXPECT_TRUE(world.view.ensuredVisible_.empty());
}

TEST_F(ListEditingFixture, ARemovedDraggedEntryCountsAsNone) {
  fill(letters("abcd"));
  pressOn(2);
  editing.mouseReleased();
  editing.doubleClicked();  // removes b, the dragged entry
  editing.mousePressed();
  editing.mouseMoved(row(1));
  editing.mouseMoved(row(3));
  EXPECT_EQ(texts(), letters("acd"));
  // After a clear, too; and new entries do not bring the old one back.
  editing.clearClick();
  fill(letters("pq"));
  editing.mouseMoved(row(1));
  editing.mouseMoved(row(2));
  EXPECT_EQ(texts(), letters("pq"));
}

TEST_F(ListEditingFixture, AMoveOutsideEveryRowExchangesNothing) {
  fill(letters("abc"));
  pressOn(1);
  editing.mouseMoved(row(7));
  editing.mouseMoved({40, -4});
  EXPECT_EQ(texts(), letters("abc"));
}

TEST_F(ListEditingFixture, MovingOverTheListResetsThePointerButNeverTheHourglass) {
  fill(letters("abc"));
  world.view.setMousePointer(pointer::kCustom);
  editing.mouseMoved(row(1));
  EXPECT_EQ(world.view.mousePointer(), pointer::kDefault);

  // The drag is not blocked while busy, and the hourglass stays.
  world.view.setMousePointer(pointer::kHourglass);
  pressOn(1);
  editing.mouseMoved(row(2));
  EXPECT_EQ(texts(), letters("bac"));
  EXPECT_EQ(world.view.mousePointer(), pointer::kHourglass);
}

struct ScrollCase {
  int screenY;
  int from;
  int over;
  std::vector<int> ensured;
};

TEST_F(ListEditingFixture, AnExchangeScrollsTheNeighbourIntoViewNearTheScreenEdges) {
  const ScrollCase cases[] = {
      {0, 3, 4, {3}},                                       // high on the screen: the row above the new place
      {304, 3, 4, {3}}, {305, 3, 4, {}},                    // 305 to 364 inclusive: no scrolling
      {340, 3, 4, {}},  {364, 3, 4, {}}, {365, 3, 4, {5}},  // low on the screen: the row below
      {900, 2, 1, {2}}, {304, 2, 1, {}},                    // there is no row above the first
      {365, 4, 5, {}},                                      // nor one below the last
      {304, 4, 5, {4}},
  };
  for (const ScrollCase& c : cases) {
    world.view.listClear();
    fill(letters("abcde"));
    world.view.ensuredVisible_.clear();
    world.view.cursor_ = QPoint(500, c.screenY);
    pressOn(c.from);
    editing.mouseMoved(row(c.over));
    editing.mouseReleased();
    EXPECT_EQ(world.view.ensuredVisible_, c.ensured)
        << "screen y " << c.screenY << ", row " << c.from << " over " << c.over;
  }
}

}  // namespace

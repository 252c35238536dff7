// The help message and the pointer feedback over the buttons, the window
// background and the frames.
#include "shell/help_pointer.h"
#include "fakes/fake_world.h"
#include "shell/error_report.h"
#include "shell/locations.h"

#include <gtest/gtest.h>

namespace {

using platform::Control;
namespace pointer = platform::pointer;

struct HelpPointerFixture : ::testing::Test {
  fakes::FakeWorld world;
  shell::AppContext context{world.services};

  void SetUp() override { context.applicationTitle = QStringLiteral("Tessavane"); }
  void move(Control control) { shell::pointerMoved(context, control); }
};

// Buttons switch the pointer to the custom hand. The window and the two frames switch it back to
// the default. The controls in kWithoutHandler change nothing.
const Control kButtons[] = {Control::AddFilesButton,  Control::BrowseButton, Control::ClearListButton,
                            Control::AddFolderButton, Control::StartButton,  Control::LoadSamplesButton,
                            Control::HelpButton};
const Control kSurfaces[] = {Control::Window, Control::SaveOptionFrame, Control::OutputFolderFrame};
const Control kWithoutHandler[] = {Control::SaveToFolderOption, Control::SaveBesideSourceOption,
                                   Control::OutputFolderBox, Control::ProgressBar, Control::FileList};

TEST_F(HelpPointerFixture, HelpShowsTheContactPageWithOkOnly) {
  shell::helpClick(context);
  ASSERT_EQ(world.dialogs.messages.size(), 1u);
  const fakes::ShownMessage& shown = world.dialogs.messages[0];
  // Only the ending of the contact address is checked. The box has OK only, no icon, and the title
  // as its caption.
  EXPECT_EQ(shown.text, QStringLiteral("Questions? Please contact Team Varnholt at ") + shell::kContactPageAddress);
  EXPECT_TRUE(shell::kContactPageAddress.endsWith(QStringLiteral("/contact/")));
  EXPECT_EQ(shown.buttons, platform::MessageButtons::Ok);
  EXPECT_EQ(shown.icon, platform::MessageIcon::None);
  EXPECT_EQ(shown.caption, QStringLiteral("Tessavane"));
}

TEST_F(HelpPointerFixture, AFailingHelpMessageIsReportedAtStep100) {
  bool failed = false;
  // The fake throws for the first message only, so the help box fails and the error report that
  // follows is shown normally.
  world.dialogs.onMessage = [&](const fakes::ShownMessage&) {
    if (failed) return;
    failed = true;
    throw platform::Failure(5, QStringLiteral("No window to show the message in"));
  };
  shell::helpClick(context);
  ASSERT_EQ(world.dialogs.messages.size(), 2u);
  // The report carries the failure's description, the help location and step 100.
  EXPECT_EQ(world.dialogs.messages[1].text,
            shell::errorReportText(QStringLiteral("No window to show the message in"), shell::location::kHelp, 100));
}

TEST_F(HelpPointerFixture, EveryButtonShowsTheHandAndTheBackgroundAndFramesTheDefault) {
  for (Control button : kButtons) {
    for (Control surface : kSurfaces) {
      // Moving from a button to a surface for every pair shows that each move sets the pointer,
      // whatever the previous one was.
      move(button);
      EXPECT_EQ(world.view.mousePointer(), pointer::kCustom) << static_cast<int>(button);
      move(surface);
      EXPECT_EQ(world.view.mousePointer(), pointer::kDefault) << static_cast<int>(surface);
    }
  }
}

TEST_F(HelpPointerFixture, ControlsWithoutHandlerKeepWhatThePointerShows) {
  for (int start : {pointer::kDefault, pointer::kCustom}) {
    // Starting from both the default and the hand with a cleared history shows these controls set
    // nothing at all, not even the same value again.
    world.view.setMousePointer(start);
    world.view.pointerHistory_.clear();
    for (Control control : kWithoutHandler) move(control);
    EXPECT_TRUE(world.view.pointerHistory_.empty());
    EXPECT_EQ(world.view.mousePointer(), start);
  }
  // A hand brought from a button stays over the folder box until the frame
  // around it is reached.
  move(Control::BrowseButton);
  move(Control::OutputFolderBox);
  EXPECT_EQ(world.view.mousePointer(), pointer::kCustom);
  move(Control::OutputFolderFrame);
  EXPECT_EQ(world.view.mousePointer(), pointer::kDefault);
}

TEST_F(HelpPointerFixture, TheHourglassIsNeverReplaced) {
  // What a conversion run or a folder add shows while it lets events through.
  world.view.setMousePointer(pointer::kHourglass);
  world.view.pointerHistory_.clear();
  for (Control button : kButtons) move(button);
  for (Control surface : kSurfaces) move(surface);
  for (Control control : kWithoutHandler) move(control);
  // Every control is passed over, yet the hourglass stays and no change is recorded.
  EXPECT_EQ(world.view.mousePointer(), pointer::kHourglass);
  EXPECT_TRUE(world.view.pointerHistory_.empty());
}

}  // namespace

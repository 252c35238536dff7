// The real window, offscreen: the controls the form defines, where it puts
// them, and the order the keyboard visits them in.
#include "platform/qt/widgets/qt_main_window.h"

#include <QGroupBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using platform::Control;

// The expected rectangle of one control, and the text it shows if it is a button or a group box.
struct ControlGeometry {
  Control control;
  QRect pixels;  // twips / 15, relative to the container
  const char* caption;
};

TEST(MainWindow, ControlsSitWhereTheFormPutsThem) {
  platform::QtMainWindow window;
  EXPECT_EQ(window.size(), QSize(535, 481));
  // Rectangles are x, y, width and height; controls inside a frame are placed relative to it, as
  // the folder box at 16, 20 sits in the folder frame, which sits in the save option frame.
  const ControlGeometry expected[] = {
      {Control::SaveOptionFrame, {8, 282, 520, 121}, "Save Option"},
      {Control::OutputFolderFrame, {32, 34, 456, 55}, ""},
      {Control::OutputFolderBox, {16, 20, 378, 23}, ""},
      {Control::BrowseButton, {400, 20, 40, 23}, "..."},
      {Control::SaveToFolderOption, {16, 20, 241, 17}, "Save results to this folder:"},
      {Control::SaveBesideSourceOption, {16, 94, 241, 17}, "Save results in folder of original file"},
      {Control::HelpButton, {8, 8, 520, 27}, "Help"},
      {Control::FileList, {8, 42, 520, 169}, ""},
      {Control::ProgressBar, {8, 446, 520, 27}, ""},
      {Control::AddFilesButton, {8, 217, 256, 27}, "Add PSD File(s)"},
      {Control::AddFolderButton, {272, 217, 256, 27}, "Add All PSD File(s) In Folder"},
      {Control::ClearListButton, {8, 251, 256, 27}, "Clear List"},
      {Control::LoadSamplesButton, {272, 251, 256, 27}, "Load Sample/Example Files"},
      {Control::StartButton, {8, 411, 520, 27}, "Start Converting"},
  };
  for (const auto& e : expected) {
    QWidget* widget = window.widgetOf(e.control);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), e.pixels) << e.caption;
    // Only buttons and group boxes have their text checked; an empty caption on a group box means
    // an untitled frame.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text(), QString::fromUtf8(e.caption));
    }
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
      EXPECT_EQ(frame->title(), QString::fromUtf8(e.caption));
    }
  }
  // The save-to-folder option is the one selected when the window opens.
  EXPECT_TRUE(qobject_cast<QRadioButton*>(window.widgetOf(Control::SaveToFolderOption))->isChecked());
  EXPECT_EQ(window.widgetOf(Control::OutputFolderBox)->parentWidget(), window.widgetOf(Control::OutputFolderFrame));
  EXPECT_EQ(window.widgetOf(Control::OutputFolderFrame)->parentWidget(), window.widgetOf(Control::SaveOptionFrame));
  EXPECT_EQ(window.progressText(), QStringLiteral("Progress Bar"));
  EXPECT_TRUE(window.widgetOf(Control::FileList)->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));
  const QFont buttonFont = window.widgetOf(Control::StartButton)->font();
  EXPECT_TRUE(buttonFont.bold());
  EXPECT_DOUBLE_EQ(buttonFont.pointSizeF(), 11.25);
  EXPECT_EQ(window.font().family(), QStringLiteral("Arial"));
  EXPECT_DOUBLE_EQ(window.font().pointSizeF(), 9.0);
}

TEST(MainWindow, TabOrderFollowsTheForm) {
  platform::QtMainWindow window;
  const Control order[] = {
      Control::FileList,           Control::HelpButton,        Control::AddFilesButton, Control::AddFolderButton,
      Control::ClearListButton,    Control::LoadSamplesButton, Control::StartButton,    Control::SaveBesideSourceOption,
      Control::SaveToFolderOption, Control::OutputFolderBox,   Control::BrowseButton};
  // The next control in the focus chain that takes the keyboard focus.
  const auto nextTabStop = [](QWidget* from) {
    // Walks the focus chain from a widget, skipping those that take no tab focus, and returns the
    // widget itself if no other one does.
    QWidget* w = from->nextInFocusChain();
    while (w != from && !(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
    return w;
  };
  // Checks each neighbouring pair, so eleven controls give ten checks; the message names the index
  // of the control before the failed step.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_EQ(nextTabStop(window.widgetOf(order[i])), window.widgetOf(order[i + 1])) << "after control " << i;
  }
}

}  // namespace

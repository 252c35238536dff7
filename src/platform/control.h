#pragma once
// The controls of the main window, named as the form designer named them.
namespace platform {

enum class Control {
  Form,
  Frame5,
  Frame1,
  Text3,
  PushButton4,
  Option1,
  Option2,
  PushButton16,
  ListView1,
  ProgressBar1,
  PushButton1,
  PushButton6,
  PushButton5,
  PushButton9,
  PushButton7,
};

}  // namespace platform

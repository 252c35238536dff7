#pragma once
// Events of the splash window, forwarded by the view to the logic.
namespace platform {

class SplashViewEvents {
 public:
  virtual ~SplashViewEvents() = default;
  // The check box was clicked; its new state is already in isChecked().
  virtual void checkBoxClicked() = 0;
};

}  // namespace platform

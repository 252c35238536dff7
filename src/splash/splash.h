#pragma once
// The splash window: a picture from the "Splash" folder beside the program,
// shown for four seconds above a "Hide this at next startup" check box.
// Nothing shows it at start-up by itself; a start-up step may call
// splashShow() before the main window appears.
//
// The setting "ShowAgain" (application "Varnholt", section "Tessavane") holds
// the check box: "0" or missing shows the window, any other number hides it.
#include "platform/services.h"
#include "platform/splash_view.h"
#include "platform/splash_view_events.h"

namespace splash {

class Splash final : public platform::SplashViewEvents {
 public:
  // Uses the services' settings, file system, desktop (the program folder),
  // clock, event pump and path style.
  Splash(platform::SplashView& view, const platform::Services& services);
  ~Splash() override;
  Splash(const Splash&) = delete;
  Splash& operator=(const Splash&) = delete;

  // Shows the window for four seconds unless "ShowAgain" says not to or
  // there is no picture; returns once it is hidden again. Raises Failure
  // when "ShowAgain" is not a number (kTypeMismatch) or the picture cannot be
  // read (kInvalidPicture).
  void splashShow();

  // Returns after that many seconds, letting window events through all the
  // while; a wait that crosses midnight lasts as long as any other.
  void waitSeconds(double seconds);

  // The check box's click: saves its state, "1" checked or "0" unchecked.
  void checkBoxClicked() override;

 private:
  bool shouldShow();
  // The first picture of the Splash folder, or the empty text when there is
  // none (a missing folder included).
  QString firstPicture();
  bool fileExists(const QString& path);

  platform::SplashView& view_;
  platform::SettingsBackend& settings_;
  platform::FileSystem& fileSystem_;
  platform::Desktop& desktop_;
  platform::Clock& clock_;
  platform::EventPump& pump_;
  platform::PathStyle pathStyle_;
};

}  // namespace splash

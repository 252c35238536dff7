#pragma once
// What the splash logic needs of its window: loading the picture, placing the
// picture, the check box and the four border lines where the logic computed
// them, showing and hiding. All positions and sizes are in twips (15 to a
// pixel); the window converts them and decides nothing itself.
#include "platform/splash_layout.h"

#include <QSize>
#include <QString>

namespace platform {

namespace error_code {
// The loader could not read the file as a picture.
inline constexpr int kInvalidPicture = 481;
}  // namespace error_code

class SplashViewEvents;

class SplashView {
 public:
  virtual ~SplashView() = default;

  virtual void setEventSink(SplashViewEvents* sink) = 0;

  // Loads the picture file for the window; its natural size in pixels.
  // Raises Failure kInvalidPicture when the file cannot be read as a picture.
  virtual QSize loadPicture(const QString& path) = 0;

  virtual void applyLayout(const SplashLayout& layout) = 0;

  // The "Hide this at next startup" check box.
  virtual bool isChecked() const = 0;

  // Shows the window without making it modal.
  virtual void show() = 0;
  // Hides it; it keeps its picture and state for a later show.
  virtual void hide() = 0;
};

}  // namespace platform

#pragma once
// What the splash logic needs of its window: loading the picture, placing the
// picture, the check box and the four border lines where the logic computed
// them, showing and hiding. All positions and sizes are in twips (15 to a
// pixel); the window converts them and decides nothing itself.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace platform {

namespace error_code {
// The loader could not read the file as a picture.
inline constexpr int kInvalidPicture = 481;
}  // namespace error_code

struct SplashLine {
  QPoint from;
  QPoint to;
};

struct SplashLayout {
  QString caption;
  QSize clientSize;  // the window's inside
  QRect picture;     // the picture at its top left, and the strip beneath it
  QRect checkBox;
  std::array<SplashLine, 4> lines;  // left, top, right and bottom edges
};

class SplashViewEvents {
 public:
  virtual ~SplashViewEvents() = default;
  // The check box was clicked; its new state is already in isChecked().
  virtual void checkBoxClicked() = 0;
};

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

#pragma once
// The conversion run behind "Start Converting": walks the file list from top
// to bottom and has the image editor's automation server open each document,
// save it as a PNG file beside it or in the chosen folder, and close it.
#include "platform/automation_host.h"
#include "shell/app_context.h"

namespace convert {

// ProgIDs of the objects the run creates.
inline const QString kApplicationProgId = QStringLiteral("Photoshop.Application");
inline const QString kPngSaveOptionsProgId = QStringLiteral("Photoshop.PNGSaveOptions");

// The progress bar holds whole numbers: the share i / c * 100 is converted
// as the runtime converts a floating value to an integer, to the nearest
// whole number with halves going to the even one (12.5 -> 12, 37.5 -> 38).
int progressPercent(int started, int count);

class ConversionRun {
 public:
  explicit ConversionRun(shell::AppContext& context) : context_(context) {}

  // The "Start Converting" button.
  void startClick();
  bool converting() const { return converting_; }
  // The window is closing: end whatever the run holds outside the program
  // (the automation server), without telling it to quit.
  void abandon();

 private:
  shell::AppContext& context_;
  bool converting_ = false;
};

}  // namespace convert

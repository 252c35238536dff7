#pragma once
// The conversion run behind "Start Converting".
#include "shell/app_context.h"

namespace convert {

class ConversionRun {
 public:
  explicit ConversionRun(shell::AppContext& context) : context_(context) {}

  // PushButton7_Click.
  void startClick();
  bool converting() const { return converting_; }
  // The window is closing: end whatever the run holds outside the program.
  void abandon();

 private:
  shell::AppContext& context_;
  bool converting_ = false;
};

}  // namespace convert

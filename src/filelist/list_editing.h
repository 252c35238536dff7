#pragma once
// Removing, clearing and reordering entries of the file list.
#include "shell/app_context.h"

#include <QPoint>

namespace filelist {

class ListEditing {
 public:
  explicit ListEditing(shell::AppContext& context) : context_(context) {}

  void keyDown(int keyCode);
  void doubleClicked();
  void mousePressed();
  void mouseReleased();
  void itemClicked();
  void mouseMoved(QPoint position);
  // PushButton5_Click: "Clear List".
  void clearClick();

 private:
  shell::AppContext& context_;
};

}  // namespace filelist

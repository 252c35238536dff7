#pragma once
// Events of the main window, forwarded by the view to the logic.
#include "platform/control.h"

#include <QPoint>
#include <QStringList>

namespace platform {

class MainViewEvents {
 public:
  virtual ~MainViewEvents() = default;
  virtual void buttonClicked(Control button) = 0;
  virtual void optionClicked(Control option) = 0;
  virtual void folderTextChanged() = 0;
  // The pointer moved over a control (or the window's background).
  virtual void mouseMoved(Control control, QPoint position) = 0;
  virtual void listKeyDown(int keyCode) = 0;
  virtual void listDoubleClicked() = 0;
  virtual void listMousePressed() = 0;
  virtual void listMouseReleased() = 0;
  virtual void listItemClicked() = 0;
  // Should a drag that does or does not offer a list of local files be
  // accepted?
  virtual bool listDragOver(bool offersFileList) = 0;
  virtual void listDropped(const QStringList& paths) = 0;
  virtual void windowClosing() = 0;
};

}  // namespace platform

#pragma once
// Removing, clearing and reordering entries of the file list.
//
// The in-list drag moves an entry by exchanging texts: while a button is held
// over the list, each move onto an entry with a different text trades the
// dragged text with that entry's text and selects the dragged text's new row.
// Rows themselves never move, are never created and never deleted by a drag.
#include "platform/main_view.h"
#include "shell/app_context.h"

#include <QPoint>

namespace filelist {

// Pointer positions on the screen (pixels from the top edge) above and below
// which an exchange scrolls the neighbouring row into view. They are absolute
// screen positions and do not follow the window.
inline constexpr int kScrollUpBelowScreenY = 305;
inline constexpr int kScrollDownAboveScreenY = 364;

class ListEditing {
 public:
  explicit ListEditing(shell::AppContext& context) : context_(context) {}

  // Key down on the list: the Delete key removes the selected entry.
  void keyDown(int keyCode);
  // Double-click on the list: removes the selected entry.
  void doubleClicked();
  void mousePressed();
  void mouseReleased();
  // An entry was clicked: it becomes the entry a press-and-move carries.
  void itemClicked();
  // The pointer moved over the list, at a position in list coordinates.
  void mouseMoved(QPoint position);
  // The "Clear List" button.
  void clearClick();

  bool buttonDown() const { return buttonDown_; }
  platform::ListItemId dragItem() const { return dragItem_; }

 private:
  void removeSelected();
  void dragOver(QPoint position);

  shell::AppContext& context_;
  // A mouse button was pressed on the list and not yet released.
  bool buttonDown_ = false;
  // The entry a press-and-move carries along; kept after the release. An
  // entry removed since counts as none.
  platform::ListItemId dragItem_ = platform::kNoItem;
};

}  // namespace filelist

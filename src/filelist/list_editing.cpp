#include "filelist/list_editing.h"

#include "platform/failure.h"
#include "shell/constants.h"
#include "shell/help_pointer.h"
#include "shell/locations.h"

namespace filelist {

namespace pointer = platform::pointer;

namespace {

bool isBusy(platform::MainView& view) { return view.mousePointer() == pointer::kHourglass; }

// The list's own handlers show no error report; a failing operation of the
// list leaves the event without effect instead of escaping into the window's
// event loop.
template <class Body>
void withoutReport(Body&& body) {
  try {
    body();
  } catch (const platform::Failure&) {
  }
}

}  // namespace

void ListEditing::removeSelected() {
  platform::MainView& view = context_.view();
  if (isBusy(view)) return;
  if (view.listCount() == 0) return;
  // Entries but none selected: there is nothing to say which one to remove.
  const int selected = view.listSelectedIndex();
  if (selected == 0) return;
  view.listRemove(selected);
}

void ListEditing::keyDown(int keyCode) {
  // Other keys stay with the list control's own handling.
  if (keyCode != platform::kDeleteKeyCode) return;
  withoutReport([&] { removeSelected(); });
}

void ListEditing::doubleClicked() {
  withoutReport([&] { removeSelected(); });
}

void ListEditing::mousePressed() { buttonDown_ = true; }

void ListEditing::mouseReleased() {
  buttonDown_ = false;
  withoutReport([&] { context_.view().setListMousePointer(pointer::kArrow); });
}

void ListEditing::itemClicked() {
  platform::MainView& view = context_.view();
  // The drag image is read anew at every click; when it cannot be read the
  // list shows its plain arrow for the custom shape and the click goes on.
  withoutReport([&] { view.setListMouseIcon(context_.programFile(shell::kDragIconFile)); });
  withoutReport([&] { view.setListMousePointer(pointer::kCustom); });
  // The list never starts an outgoing drag of its own entries, so there is no
  // drag mode to switch off here.
  withoutReport([&] {
    const int selected = view.listSelectedIndex();
    dragItem_ = selected == 0 ? platform::kNoItem : view.listItemAt(selected);
  });
}

void ListEditing::mouseMoved(QPoint position) {
  withoutReport([&] { shell::setPointerUnlessBusy(context_.view(), pointer::kDefault); });
  if (!buttonDown_) return;
  withoutReport([&] { dragOver(position); });
}

void ListEditing::dragOver(QPoint position) {
  platform::MainView& view = context_.view();
  const int hit = view.listHitTest(position);
  const int dragged = view.listIndexOf(dragItem_);
  if (hit == 0 || dragged == 0) return;
  const QString draggedText = view.listText(dragged);
  const QString hitText = view.listText(hit);
  if (draggedText == hitText) return;

  view.setListText(dragged, hitText);
  view.setListText(hit, draggedText);
  view.listSelect(hit);
  dragItem_ = view.listItemAt(hit);

  const int screenY = view.cursorScreenPosition().y();
  if (screenY < kScrollUpBelowScreenY && hit >= 2) {
    view.listEnsureVisible(hit - 1);
  } else if (screenY > kScrollDownAboveScreenY && hit + 1 <= view.listCount()) {
    view.listEnsureVisible(hit + 1);
  }
}

void ListEditing::clearClick() {
  shell::Trap trap = context_.trap(shell::location::kClearList);
  platform::MainView& view = context_.view();
  if (trap.when(100, [&] { return isBusy(view); })) return;
  trap.run(100, [&] { view.listClear(); });
}

}  // namespace filelist

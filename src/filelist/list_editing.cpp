#include "filelist/list_editing.h"

namespace filelist {

void ListEditing::keyDown(int) {}
void ListEditing::doubleClicked() {}
void ListEditing::mousePressed() {}
void ListEditing::mouseReleased() {}
void ListEditing::itemClicked() {}
void ListEditing::mouseMoved(QPoint) {}
void ListEditing::clearClick() {}

}  // namespace filelist

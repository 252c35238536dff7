#include "filelist/add_by_dialog.h"

namespace filelist {

void AddFilesByDialogClick(shell::AppContext&) {}

}  // namespace filelist

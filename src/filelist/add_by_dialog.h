#pragma once
#include "shell/app_context.h"

namespace filelist {

// The "Add PSD File(s)" button.
void addFilesByDialogClick(shell::AppContext& context);

}  // namespace filelist

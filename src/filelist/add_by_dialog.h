#pragma once
#include "shell/app_context.h"

namespace filelist {

// The "Add PSD File(s)" button.
void AddFilesByDialogClick(shell::AppContext& context);

}  // namespace filelist

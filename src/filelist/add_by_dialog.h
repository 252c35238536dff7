#pragma once
#include "shell/app_context.h"

namespace filelist {

// PushButton1_Click: "Add PSD File(s)".
void AddFilesByDialogClick(shell::AppContext& context);

}  // namespace filelist

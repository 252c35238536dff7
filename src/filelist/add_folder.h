#pragma once
#include "shell/app_context.h"

namespace filelist {

// PushButton6_Click: "Add All PSD File(s) In Folder".
void AddFolderClick(shell::AppContext& context);

}  // namespace filelist

#pragma once
// The "Save Option" group: where converted files go. The state lives in the
// controls; the store mirrors every change at once.
#include "shell/app_context.h"

namespace shell {

// Option1_Click and Option2_Click: store both options, enable the folder box
// exactly when Option1 is selected.
void OptionClick(AppContext& context);

// Text3_Change: store the folder box's text.
void FolderTextChange(AppContext& context);

// PushButton4_Click: browse for the output folder.
void BrowseOutputFolderClick(AppContext& context);

}  // namespace shell

#pragma once
// The "Save Option" group: where converted files go. The state lives in the
// controls; the store mirrors every change at once.
#include "shell/app_context.h"

namespace shell {

// A click on either option: store both options, enable the folder box
// exactly when "Save results to this folder" is selected.
void outputOptionClick(AppContext& context);

// Any change of the folder box: store its text.
void outputFolderTextChange(AppContext& context);

// The browse button ("..."): browse for the output folder.
void browseOutputFolderClick(AppContext& context);

}  // namespace shell

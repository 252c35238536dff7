#pragma once
#include "shell/app_context.h"

namespace samples {

// Records the sample documents beside the program under "Snapshot".
void RecordSampleFiles(shell::AppContext& context);

// PushButton9_Click: "Load Sample/Example Files".
void LoadSampleFilesClick(shell::AppContext& context);

}  // namespace samples

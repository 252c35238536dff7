#pragma once
// The start-up sequence of the main window, run once before it is shown.
#include "shell/app_context.h"

#include <functional>

namespace shell {

struct StartupHooks {
  // Records the sample documents; run when "Snapshot" is still empty.
  std::function<void()> recordSampleFiles;
};

void runStartup(AppContext& context, const StartupHooks& hooks);

// The steps of the sequence, each raising its failure to the caller.
void applySkin(AppContext& context);
void occasionalHomePageVisit(AppContext& context);

}  // namespace shell

#pragma once
// The start-up sequence of the main window, run once before it is shown.
#include "shell/app_context.h"
#include "shell/startup_hooks.h"

namespace shell {

void runStartup(AppContext& context, const StartupHooks& hooks);

// The steps of the sequence, each raising its failure to the caller.
void applySkin(AppContext& context);
void occasionalHomePageVisit(AppContext& context);

}  // namespace shell

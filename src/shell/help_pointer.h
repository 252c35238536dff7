#pragma once
// The "Help" button and the pointer feedback over buttons and frames.
#include "shell/app_context.h"

namespace shell {

// PushButton16_Click.
void HelpClick(AppContext& context);

// The pointer moved over a control of the window (not the list).
void PointerMoved(AppContext& context, platform::Control control);

}  // namespace shell

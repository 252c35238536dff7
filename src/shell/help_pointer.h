#pragma once
// The "Help" button and the pointer feedback over buttons and frames.
#include "shell/app_context.h"

#include <QString>

namespace shell {

// The text of the help message.
QString helpMessageText();

// The "Help" button: where to ask questions.
void helpClick(AppContext& context);

// The pointer moved over a control of the window (not the list): the hand over
// a push button, the default pointer over the window background and the two
// frames. The hourglass is never replaced, so it stays up for as long as a
// busy operation runs. Controls without a pointer handler change nothing.
void pointerMoved(AppContext& context, platform::Control control);

// Sets the window's pointer unless it shows the hourglass.
void setPointerUnlessBusy(platform::MainView& view, int shape);

}  // namespace shell

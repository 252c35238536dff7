#pragma once
// The output folder the window starts with while none is stored: the user's
// desktop folder.
#include "platform/desktop.h"
#include "platform/path_style.h"

#include <QString>

namespace shell {

// The desktop folder with one trailing separator. An account without a
// desktop folder gets its home folder instead, so the first run has a folder
// that exists to write to. Raises when the platform has neither.
QString defaultOutputFolder(platform::Desktop& desktop, platform::PathStyle style);

}  // namespace shell

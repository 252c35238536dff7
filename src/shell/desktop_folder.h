#pragma once
// The user's desktop folder as the default output folder.
#include "platform/desktop.h"
#include "platform/path_style.h"

#include <QString>

namespace shell {

// The desktop folder with one trailing separator. Raises when the platform
// has no desktop folder.
QString desktopFolder(platform::Desktop& desktop, platform::PathStyle style);

}  // namespace shell

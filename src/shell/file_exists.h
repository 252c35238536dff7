#pragma once
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

#include <QString>

namespace shell {

// True when the system reports a modification time for the path (a file or a
// folder); never raises.
bool fileExists(platform::FileSystem& fs, const QString& path);

// The desktop folder with one trailing separator. Raises when the platform
// has no desktop folder.
QString desktopFolder(platform::Desktop& desktop, platform::PathStyle style);

}  // namespace shell

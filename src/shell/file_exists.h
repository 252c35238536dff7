#pragma once
// Whether a file or folder exists, asked the way the start-up and the samples
// ask it: through its modification time.
#include "platform/file_system.h"

#include <QString>

namespace shell {

// True when the system reports a modification time for the path (a file or a
// folder); never raises.
bool fileExists(platform::FileSystem& fs, const QString& path);

}  // namespace shell

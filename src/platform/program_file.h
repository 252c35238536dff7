#pragma once
// Finds a file or folder that the program reads from its own folder (the hand
// pointer, the Samples and Splash folders): beside the program, as in a build
// folder, or else in the installed tree's shared data folder.
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

#include <QString>

namespace platform {

// The full path of `name` beside the program when it is there; otherwise its
// path in the shared data folder when it is there; otherwise the path beside
// the program, so that what follows reports the usual missing file.
QString locateProgramFile(Desktop& desktop, FileSystem& fileSystem, PathStyle style, const QString& name);

}  // namespace platform

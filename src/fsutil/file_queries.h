#pragma once
// File-system questions asked through the platform's file system, each
// answering plainly instead of raising where the callers rely on that.
#include "fsutil/file_name_list.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

#include <QString>

namespace fsutil {

// True when the path names an existing folder; never raises.
bool isFolder(platform::FileSystem& fs, const QString& path);

// True when the path names an existing file (not a folder) that the system
// lets be opened; never raises.
bool isExistingFile(platform::FileSystem& fs, const QString& path);

// Names of the files in a folder that match the wildcard pattern and can be
// opened, hidden and system files included, folders excluded, in the order
// the file system yields them. Raises when the folder cannot be listed.
FileNameList listFilesInFolder(platform::FileSystem& fs, const QString& folder, const QString& pattern,
                               platform::PathStyle style = platform::nativePathStyle());

}  // namespace fsutil

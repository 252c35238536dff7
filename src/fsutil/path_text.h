#pragma once
// Text operations on paths. Every caller builds its paths with these, so
// their edge behaviour (no separator, a trailing separator, a network path)
// is part of their contract. The separator depends on the style.
#include "platform/path_style.h"

#include <QString>

namespace fsutil {

using platform::PathStyle;

// The text after the last separator; the whole path when there is none.
QString fileNameOf(const QString& path, PathStyle style = platform::nativePathStyle());

// The text up to and including the last separator; empty when there is none.
// Raises Failure when the last separator lies beyond position 32767, the
// largest position the folder-path computation holds.
QString folderPathOf(const QString& path, PathStyle style = platform::nativePathStyle());

// Reduces the doubled separators left by joining a folder and a name, in one
// left-to-right pass ("\\" -> "\", "\\\" -> "\\"). Windows style keeps a
// network path's leading pair: any leading run becomes exactly two. Posix
// style has no network prefix: a leading run is reduced like any other, and a
// single leading "/" stays single.
QString collapseSeparators(const QString& path, PathStyle style = platform::nativePathStyle());

// folder + separator + name, doubled separators collapsed.
QString joinPath(const QString& folder, const QString& name, PathStyle style = platform::nativePathStyle());

}  // namespace fsutil

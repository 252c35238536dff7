#pragma once
// Files and folders dropped onto the file list.
#include "shell/app_context.h"

#include <QString>
#include <QStringList>

namespace filelist {

// Where a failure of a drop is reported: the list's drop handler of the main
// window, named like the other handlers of the form.
inline const QString kDropLocation = QStringLiteral("in Orvanta2021/08/31.Form1.ListView1_OLEDragDrop ");

// Drag-over: a drop is offered only when the drag carries local files.
bool acceptsDrag(bool offersFileList);

// Drop: each path in the order delivered. A path that is not a folder is
// appended exactly as delivered; a folder is walked and every file of every
// type in it and below it is appended, except names beginning with "~" and
// files that are exactly hidden plus archive. No setting is touched and the
// pointer is left alone. A path that cannot be examined, or a dropped folder
// that cannot be listed, is reported in the common error report (location
// kDropLocation) and the drop goes on with the next path.
void dropPaths(shell::AppContext& context, const QStringList& paths);

}  // namespace filelist

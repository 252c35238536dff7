#pragma once
#include "shell/app_context.h"

#include <QStringList>

namespace filelist {

// Drag-over: is a drop offered?
bool AcceptsDrag(bool offersFileList);

// Drop: appends the dropped files and the files of dropped folders.
void DropPaths(shell::AppContext& context, const QStringList& paths);

}  // namespace filelist

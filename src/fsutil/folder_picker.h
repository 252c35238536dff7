#pragma once
// The folder picker: the platform's modal folder dialog over the main window.
#include "platform/dialogs.h"

#include <QString>

namespace fsutil {

// The chosen folder's path without a trailing separator (a root keeps its
// own), or the empty text when the user cancelled. The result never holds a
// NUL character. Failures of the dialog reach the caller.
QString browseForFolder(platform::Dialogs& dialogs, const QString& title, const QString& startFolder);

}  // namespace fsutil

#pragma once
// "Add All PSD File(s) In Folder": every file of one typed extension in a
// chosen folder and all folders below it. The listing half is shared with
// dropping a folder onto the list.
#include "fsutil/folder_walk.h"
#include "shell/app_context.h"
#include "shell/trap.h"

#include <QString>
#include <QStringList>

namespace filelist {

// The "Add All PSD File(s) In Folder" button.
void addFolderClick(shell::AppContext& context);

// The folder walk over the context's services, reporting its failures in the
// common error report.
fsutil::FolderWalkContext folderWalkContext(shell::AppContext& context);

// Steps 120 to 136: for each folder of the list (each ending with the
// separator), in order, appends the files that match pattern, in the order
// the file system returns them, except names beginning with "~" and files
// whose attributes are exactly hidden plus archive (34). Window events are
// let through a few times a second meanwhile, so the entries appear as they
// are found. Each failure is reported by trap with its step and the loop
// goes on.
void addFilesOfFolders(shell::AppContext& context, shell::Trap& trap, const QStringList& folders,
                       const QString& pattern);

}  // namespace filelist

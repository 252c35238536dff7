#include "filelist/drop.h"

#include "filelist/add_folder.h"
#include "fsutil/folder_walk.h"

namespace filelist {

bool acceptsDrag(bool offersFileList) { return offersFileList; }

// Steps, as the error report prints them:
//   100 examining a dropped path (is it a folder?)
//   102 appending a path that is not a folder
//   116 the folder list of a dropped folder, 118 its walk
//   120 to 136 listing and appending the files, as the folder add does
void dropPaths(shell::AppContext& context, const QStringList& paths) {
  shell::Trap trap = context.trap(kDropLocation);
  platform::FileSystem& fs = context.fileSystem();
  const QChar sep = platform::separator(context.pathStyle());

  for (const QString& path : paths) {
    // A folder is what a directory search finds and carries the directory
    // bit. A path the search does not find is appended like a file; one
    // that it finds but whose attributes cannot be read is reported.
    bool isFolder = false;
    const bool examined = trap.run(
        100, [&] { isFolder = fs.searchFinds(path) && (fs.attributes(path) & platform::attribute::kDirectory) != 0; });
    if (!examined) continue;
    if (!isFolder) {
      trap.run(102, [&] { context.view().listAdd(path); });
      continue;
    }

    const QString start = path + sep;
    QStringList folders;
    if (!trap.run(116, [&] { folders = QStringList{start}; })) continue;
    trap.run(118, [&] { fsutil::collectSubfolders(folderWalkContext(context), folders, true); });
    // The walk takes out, without a word, a folder whose sub-folders cannot
    // be listed. For the dropped folder itself the user is told why: asking
    // again raises the system's own description into the report.
    if (folders.isEmpty() || folders.constFirst() != start) {
      trap.run(118, [&] { fs.subFolderNames(start); });
    }
    addFilesOfFolders(context, trap, folders, QStringLiteral("*.*"));
  }
}

}  // namespace filelist

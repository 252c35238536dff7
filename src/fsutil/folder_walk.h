#pragma once
// The recursive folder walk behind "add all files in a folder" and dropping a
// folder onto the list.
//
// collectSubfolders extends a list of folder paths (each ending with the
// separator) in place with every folder below them, level by level: first the
// starting entries, then all folders one level down, then two levels down,
// and so on. Children of one parent come in the file system's order; nothing
// is sorted. It skips protected folders (attribute value exactly 22 or 1046,
// unless the folder is a root), over-long paths and names, names that cannot
// be carried as text, and symbolic links that lead back to a folder on their
// own path; it takes out of the list a folder whose sub-folders cannot be
// listed for lack of permission or because it vanished. It lets the window
// process pending events once per folder examined, once per sub-folder met
// and once per folder merged, so the window stays usable during long walks.
#include "fsutil/folder_walk_context.h"

#include <QString>
#include <QStringList>

namespace fsutil {

// The location the error report names for the walk's own failures.
inline const QString kFolderWalkLocation = QStringLiteral("in DorranTitle2021/08/31.AddFolder.GetSubDirectories2016 ");

// True when the name holds a character that must not be passed on to the
// file system: a control character (below 32, or 127 to 159), a "?" (the
// mark that a name's bytes were not valid text), or a character that cannot
// be encoded at all (an unpaired surrogate). The empty name gives false.
bool hasUnusableCharacters(const QString& name);

// Extends folders in place (see above). With recurse false only the direct
// sub-folders of the listed folders are added. Failures before the first
// folder is listed and while merging are reported with the walk's own
// location and step; a failure while a folder's sub-folders are listed ends
// that folder's handling silently and, for a refused permission or a path
// not found, takes the folder out of the list.
void collectSubfolders(const FolderWalkContext& context, QStringList& folders, bool recurse);

}  // namespace fsutil

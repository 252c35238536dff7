#include "fsutil/folder_picker.h"

namespace fsutil {

QString browseForFolder(platform::Dialogs& dialogs, const QString& title, const QString& startFolder) {
  QString folder = dialogs.browseForFolder(title, startFolder);
  // A path is cut at its first NUL, as the shell's fixed buffer would be.
  const qsizetype nul = folder.indexOf(QChar(0));
  if (nul >= 0) folder.truncate(nul);
  return folder;
}

}  // namespace fsutil

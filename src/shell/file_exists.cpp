#include "shell/file_exists.h"

#include "platform/desktop.h"
#include "platform/failure.h"
#include "platform/path_style.h"

namespace shell {

bool fileExists(platform::FileSystem& fs, const QString& path) {
  if (path.isEmpty()) return false;
  try {
    fs.modificationTime(path);
    return true;
  } catch (const platform::Failure&) {
    return false;
  }
}

QString desktopFolder(platform::Desktop& desktop, platform::PathStyle style) {
  const QString folder = desktop.desktopFolder();
  if (folder.isEmpty()) {
    throw platform::Failure(5, QStringLiteral("The desktop folder could not be found"));
  }
  const QChar sep = platform::separator(style);
  return folder.endsWith(sep) ? folder : folder + sep;
}

}  // namespace shell

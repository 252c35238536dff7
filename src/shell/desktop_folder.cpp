/*
 * Returns the desktop folder with a trailing separator. Unlike defaultOutputFolder it never falls
 * back to the home folder.
 */
#include "shell/desktop_folder.h"

#include "platform/failure.h"

namespace shell {

QString desktopFolder(platform::Desktop& desktop, platform::PathStyle style) {
  const QString folder = desktop.desktopFolder();
  // With no desktop folder it raises Failure code 5 instead of returning an empty path.
  if (folder.isEmpty()) {
    throw platform::Failure(5, QStringLiteral("The desktop folder could not be found"));
  }
  const QChar sep = platform::separator(style);
  return folder.endsWith(sep) ? folder : folder + sep;
}

}  // namespace shell

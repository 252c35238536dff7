/*
 * Picks the output folder the main window starts with when none is stored. The desktop folder
 * comes first, then the home folder, and the result always ends in one separator.
 */
#include "shell/default_output_folder.h"

#include "platform/failure.h"

namespace shell {

QString defaultOutputFolder(platform::Desktop& desktop, platform::PathStyle style) {
  QString folder = desktop.desktopFolder();
  if (folder.isEmpty()) folder = desktop.homeFolder();
  // Failure code 5 is raised only when both folders come back empty.
  if (folder.isEmpty()) {
    throw platform::Failure(
        5, QStringLiteral("No desktop or home folder was found; choose the output folder with \"...\""));
  }
  // A separator is added only when missing: "/home/u" becomes "/home/u/", while "/home/u/" stays
  // as it is.
  const QChar sep = platform::separator(style);
  return folder.endsWith(sep) ? folder : folder + sep;
}

}  // namespace shell

#include "platform/program_file.h"

namespace platform {

QString locateProgramFile(Desktop& desktop, FileSystem& fileSystem, PathStyle style, const QString& name) {
  const QChar sep = separator(style);
  const QString beside = desktop.programFolder() + sep + name;
  const QString shared = desktop.sharedDataFolder();
  // Without a shared folder nothing is probed, so a build's look-ups cost
  // exactly what they did before installing was possible.
  if (shared.isEmpty() || fileSystem.searchFinds(beside)) return beside;
  const QString installed = shared + sep + name;
  return fileSystem.searchFinds(installed) ? installed : beside;
}

}  // namespace platform

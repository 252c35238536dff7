#include "app/command_line_files.h"

#include <QDir>
#include <QUrl>

namespace app {
namespace {

// "file:" addresses come from desktops that pass %U; anything with another
// scheme names something that is not on this machine's disk.
bool looksLikeAddress(const QString& argument) {
  const qsizetype colon = argument.indexOf(QLatin1Char(':'));
  if (colon < 2) return false;  // none, or a Windows drive letter
  for (qsizetype i = 0; i < colon; ++i) {
    const QChar c = argument.at(i);
    if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))) {
      return false;
    }
  }
  return argument.mid(colon, 3) == QLatin1String("://") || argument.startsWith(QLatin1String("file:"));
}

}  // namespace

CommandLineFiles commandLineFiles(const QStringList& arguments, const QString& workingFolder) {
  CommandLineFiles result;
  const QDir base(workingFolder);
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    if (argument.isEmpty()) continue;
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
      result.problems.append(QStringLiteral("Unknown option %1 left out.").arg(argument));
      continue;
    }
    QString path = argument;
    if (looksLikeAddress(argument)) {
      const QUrl url(argument);
      if (!url.isValid() || !url.isLocalFile()) {
        result.problems.append(QStringLiteral("%1 is not a file on this computer; left out.").arg(argument));
        continue;
      }
      path = url.toLocalFile();
    }
    result.paths.append(QDir::toNativeSeparators(QDir::cleanPath(base.absoluteFilePath(path))));
  }
  return result;
}

}  // namespace app

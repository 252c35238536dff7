#include "shell/app_title.h"

namespace shell {

QString deriveApplicationTitle(const QString& productName, int lengthLimit) {
  QString title = productName;
  do {
    const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
    if (blank < 0) break;  // nothing left to cut at
    title.truncate(blank);
  } while (title.size() > lengthLimit);
  return title;
}

}  // namespace shell

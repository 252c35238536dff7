// make_icon: writes the application icon into a hicolor icon tree.
//
//   make_icon ICON_NAME FOLDER
//
// creates FOLDER/hicolor/<n>x<n>/apps/ICON_NAME.png for every size below.
#include "tools/make_icon/icon_painter.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon ICON_NAME FOLDER\n");
    return 2;
  }
  const QString name = QString::fromLocal8Bit(argv[1]);
  const QString root = QString::fromLocal8Bit(argv[2]);
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(folder) || !make_icon::paintIcon(size).save(file, "PNG")) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}

#include "platform/qt/gui/qt_desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

bool QtDesktop::openUrl(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // Only web addresses are handed to the browser.
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    return false;
  }
  return QDesktopServices::openUrl(url);
}

bool QtDesktop::openFolder(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

QString QtDesktop::desktopFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return QDir::toNativeSeparators(folder);
}

QString QtDesktop::programFolder() { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()); }

// An installed program sits in bin/ and its files in share/tessavane/ of the
// same tree; the build fixes the relative way from one to the other.
QString QtDesktop::sharedDataFolder() {
  const QString folder =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TESSAVANE_SHARED_DATA_FROM_BIN));
  return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

}  // namespace platform

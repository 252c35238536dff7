#include "platform/qt/gui/qt_desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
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

namespace {

// The folder without trailing separators, in the platform's own form; the
// empty text for a folder that is not there.
QString existingFolder(QString folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QString();
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return QDir::toNativeSeparators(folder);
}

}  // namespace

// Qt names the desktop folder the user's settings give, or "Desktop" in the
// home folder, whether or not the folder was ever made.
QString QtDesktop::desktopFolder() {
  return existingFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString QtDesktop::homeFolder() { return existingFolder(QDir::homePath()); }

QString QtDesktop::programFolder() { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()); }

// An installed program sits in bin/ and its files in share/tessavane/ of the
// same tree; the build fixes the relative way from one to the other.
QString QtDesktop::sharedDataFolder() {
  const QString folder =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TESSAVANE_SHARED_DATA_FROM_BIN));
  return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

}  // namespace platform

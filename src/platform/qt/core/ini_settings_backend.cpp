/*
 * Stores per-application settings in INI files through QSettings, opening a new QSettings for each
 * read or write so every call sees the file as it is on disk. A read checks the file's status
 * before looking up a key and turns a missing key into an empty optional. A write makes the
 * folder, syncs, and then checks the status. Both throw the Failure that storeFailure builds.
 */
#include "platform/qt/core/ini_settings_backend.h"

#include "platform/failure.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace platform {
namespace {

// A format error gets its own wording whether reading or writing. Any other status is worded as
// the file not being readable or writable.
Failure storeFailure(const QString& file, QSettings::Status status, bool writing) {
  const QString what =
      status == QSettings::FormatError
          ? QStringLiteral("its contents are not a valid settings file")
          : QStringLiteral("it cannot be %1").arg(writing ? QStringLiteral("written") : QStringLiteral("read"));
  // A failed write is reported as permission denied and a failed read as a device I/O error,
  // whatever the QSettings status was.
  return Failure(writing ? error_code::kPermissionDenied : error_code::kDeviceIoError,
                 QStringLiteral("The settings file %1 could not be %2: %3")
                     .arg(file, writing ? QStringLiteral("saved") : QStringLiteral("read"), what));
}

// Stored values are texts; a hand-edited file may hold a list ("a, b"),
// which reads back as its text.
QString asText(const QVariant& value) {
  // The list is joined with a bare comma, so a list holding "a" and "b" reads back as "a,b".
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

}  // namespace

// An empty folder is replaced once, here, so fileFor and setValue always work with a concrete
// path.
IniSettingsBackend::IniSettingsBackend(QString folder) : folder_(std::move(folder)) {
  if (folder_.isEmpty()) {
    folder_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  }
}

QString IniSettingsBackend::fileFor(const QString& application) const {
  // The application name is used as the file's base name, so "app" in folder F gives F/app.ini.
  return QDir(folder_).filePath(application + QStringLiteral(".ini"));
}

std::optional<QString> IniSettingsBackend::value(const QString& application, const QString& section,
                                                 const QString& key) {
  QSettings settings(fileFor(application), QSettings::IniFormat);
  // The status is checked before any lookup, so an unreadable or malformed file throws instead of
  // looking like a missing key.
  if (settings.status() != QSettings::NoError) {
    throw storeFailure(settings.fileName(), settings.status(), false);
  }
  settings.beginGroup(section);
  // The key is looked up inside the section's group, so the same key in another section is not
  // seen.
  if (!settings.contains(key)) return std::nullopt;
  return asText(settings.value(key));
}

void IniSettingsBackend::setValue(const QString& application, const QString& section, const QString& key,
                                  const QString& value) {
  // The folder is made first because QSettings cannot create the file in a folder that does not
  // exist.
  QDir().mkpath(folder_);
  QSettings settings(fileFor(application), QSettings::IniFormat);
  settings.beginGroup(section);
  settings.setValue(key, value);
  settings.endGroup();
  // sync writes the file now, so the status checked next reflects this write and not a later one.
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw storeFailure(settings.fileName(), settings.status(), true);
  }
}

}  // namespace platform

// The settings store on disk: exact round trips, durability, two writers.
#include "platform/qt/core/ini_settings_backend.h"
#include "platform/failure.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The application name also names the settings file, as the last test checks.
const QString kApp = QStringLiteral("Varnholt");
const QString kSection = QStringLiteral("Tessavane");

TEST(IniSettingsBackend, ValuesRoundTripExactly) {
  QTemporaryDir dir;
  platform::IniSettingsBackend store(dir.path());
  // A key never written reads back as an empty optional, not as empty text.
  EXPECT_FALSE(store.value(kApp, kSection, QStringLiteral("Folder")).has_value());

  QString everyCode;
  // Every code from 1 to 255, skipping 0, so each Latin-1 character, control characters included,
  // must survive the file format.
  for (int c = 1; c <= 0xFF; ++c) everyCode.append(QChar(c));
  const QString cases[] = {
      QString(),  // stored empty text reads back empty, not missing
      everyCode,
      everyCode.repeated(40),  // several kilobytes
      QStringLiteral("a, b, c"),
      QStringLiteral("\"quoted\" ;semicolon =equals [bracket] \\back\\slash"),
      QStringLiteral("@ByteArray(not one)"),
      QStringLiteral("  leading and trailing  "),
      QStringLiteral("line\nbreak\r\nand\ttab"),
      QStringLiteral("Dateien \u00fcber \u65e5\u672c"),
  };
  for (const QString& value : cases) {
    store.setValue(kApp, kSection, QStringLiteral("Snapshot"), value);
    // A fresh store object reads from the file, not from a cache.
    platform::IniSettingsBackend reader(dir.path());
    const auto back = reader.value(kApp, kSection, QStringLiteral("Snapshot"));
    ASSERT_TRUE(back.has_value());
    // Only the first 40 characters are printed, since some values run to kilobytes.
    EXPECT_EQ(*back, value) << value.left(40).toStdString();
  }
}

TEST(IniSettingsBackend, TwoWritersKeepEachOthersKeys) {
  QTemporaryDir dir;
  platform::IniSettingsBackend first(dir.path());
  platform::IniSettingsBackend second(dir.path());
  // Interleaved writes from two stores on one folder: a store that wrote back only its own keys
  // would drop the other's.
  first.setValue(kApp, kSection, QStringLiteral("Folder"), QStringLiteral("/a/"));
  second.setValue(kApp, kSection, QStringLiteral("Extension"), QStringLiteral("psb"));
  first.setValue(kApp, kSection, QStringLiteral("Option1"), QStringLiteral("True"));
  platform::IniSettingsBackend reader(dir.path());
  EXPECT_EQ(reader.value(kApp, kSection, QStringLiteral("Folder")), QStringLiteral("/a/"));
  EXPECT_EQ(reader.value(kApp, kSection, QStringLiteral("Extension")), QStringLiteral("psb"));
  EXPECT_EQ(reader.value(kApp, kSection, QStringLiteral("Option1")), QStringLiteral("True"));
}

TEST(IniSettingsBackend, AWriteThatCannotBeMadeDurableRaises) {
  QTemporaryDir dir;
  // The store's folder is a file: nothing can be written below it.
  const QString blocked = dir.filePath(QStringLiteral("blocked"));
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // A folder below a regular file cannot be created, so setValue throws a Failure instead of
  // returning as if the value were saved.
  platform::IniSettingsBackend store(blocked + QStringLiteral("/config"));
  EXPECT_THROW(store.setValue(kApp, kSection, QStringLiteral("Folder"), QStringLiteral("x")), platform::Failure);
}

TEST(IniSettingsBackend, SectionsAndApplicationsAreSeparate) {
  QTemporaryDir dir;
  platform::IniSettingsBackend store(dir.path());
  store.setValue(kApp, kSection, QStringLiteral("Key"), QStringLiteral("1"));
  EXPECT_FALSE(store.value(kApp, QStringLiteral("Other"), QStringLiteral("Key")).has_value());
  EXPECT_FALSE(store.value(QStringLiteral("Else"), kSection, QStringLiteral("Key")).has_value());
  // The file is named after the application, with .ini added, directly in the store's folder.
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Varnholt.ini"))));
}

}  // namespace

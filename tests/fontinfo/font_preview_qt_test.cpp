// FontPreview end to end: real font files, the POSIX file system and Qt's
// font database.
#include "fontinfo/font_preview.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/core/qt_file_reader.h"
#include "platform/qt/core/system_locale_info.h"
#include "platform/qt/gui/qt_font_registry.h"
#include "truetype_writer.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace fontinfo_test {
namespace {

using fontinfo::FontPreview;

// From the Debian package fonts-liberation (a run-time dependency).
const QString kLiberationSans = QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");

// Returns an empty array when the file cannot be opened, which the next test treats as the font
// package being absent.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

TEST(FontPreviewWithQt, InstalledSystemFontIsReadAndNotAdded) {
  ASSERT_TRUE(QFile::exists(kLiberationSans)) << "install fonts-liberation";
  platform::PosixFileSystem fileSystem;
  platform::QtFileReader files;
  platform::QtFontRegistry fonts;
  platform::SystemLocaleInfo locale;
  FontPreview preview(fileSystem, files, fonts, locale);
  int broadcasts = 0;
  QObject::connect(&preview, &FontPreview::fontResourcesChanged, [&] { ++broadcasts; });
  // Broadcasting is switched on, so the zero count at the end shows that nothing was registered,
  // not merely that announcements were off.
  preview.setBroadcast(true);

  preview.setFontFile(kLiberationSans);
  EXPECT_TRUE(preview.validTrueTypeFile());
  EXPECT_EQ(preview.familyName(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(preview.subFamilyName(), QStringLiteral("Regular"));
  EXPECT_EQ(preview.fullName(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(preview.postscriptName(), QStringLiteral("LiberationSans"));
  EXPECT_TRUE(preview.copyright().contains(QStringLiteral("Copyright")));
  EXPECT_FALSE(preview.bold() || preview.italic() || preview.underlined() || preview.strikeOut());
  // The family is already in Qt's font database, so the preview uses it as it is and adds nothing.
  EXPECT_TRUE(preview.installed());
  EXPECT_EQ(preview.faceName(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(broadcasts, 0);
}

// A copy of Liberation Sans whose "name" table gives it a family that no
// system has, so that it must be registered temporarily.
TEST(FontPreviewWithQt, UnknownFamilyIsRegisteredUntilTheNextFile) {
  const QByteArray liberation = readAll(kLiberationSans);
  ASSERT_FALSE(liberation.isEmpty()) << "install fonts-liberation";
  const QString family = QStringLiteral("Tessavane Fixture Sans");
  // Only the name table is swapped below; the other tables of the real font are written back
  // unchanged, so Qt can still load the file.
  std::vector<Table> tables = tablesOf(liberation);
  for (Table& table : tables) {
    if (table.tag != "name") continue;
    // Windows Unicode records in US English for name IDs 1, 2, 4 and 6, which the family,
    // subfamily, full and PostScript getters read.
    table.bytes = nameTable({{3, 1, 0x0409, 1, utf16be(family)},
                             {3, 1, 0x0409, 2, utf16be(QStringLiteral("Regular"))},
                             {3, 1, 0x0409, 4, utf16be(family)},
                             {3, 1, 0x0409, 6, utf16be(QStringLiteral("TessavaneFixtureSans"))}});
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("TessavaneFixture.ttf"));
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(writeFont(tables));
  out.close();

  platform::PosixFileSystem fileSystem;
  platform::QtFileReader files;
  platform::QtFontRegistry fonts;
  platform::SystemLocaleInfo locale;
  // Precondition: the made-up family must not already be available, otherwise the preview would
  // take it as installed and register nothing.
  ASSERT_FALSE(fonts.isFamilyAvailable(family));
  {
    FontPreview preview(fileSystem, files, fonts, locale);
    int broadcasts = 0;
    QObject::connect(&preview, &FontPreview::fontResourcesChanged, [&] { ++broadcasts; });
    preview.setBroadcast(true);

    preview.setFontFile(path);
    EXPECT_FALSE(preview.installed());
    EXPECT_EQ(preview.faceName(), family);
    EXPECT_TRUE(fonts.isFamilyAvailable(family));
    // The single broadcast comes from registering the file temporarily.
    EXPECT_EQ(broadcasts, 1);

    // A missing file unregisters the temporary font and broadcasts a second time, yet the stored
    // path stays the previous one.
    preview.setFontFile(dir.filePath(QStringLiteral("missing.ttf")));
    EXPECT_FALSE(fonts.isFamilyAvailable(family));
    EXPECT_TRUE(preview.faceName().isEmpty());
    EXPECT_FALSE(preview.validTrueTypeFile());
    EXPECT_EQ(preview.fontFile(), path);
    EXPECT_EQ(broadcasts, 2);

    // Choosing the same file again registers it anew, so the destructor has something to remove.
    preview.setFontFile(path);
    EXPECT_TRUE(fonts.isFamilyAvailable(family));
  }
  EXPECT_FALSE(fonts.isFamilyAvailable(family)) << "destruction removes the font";
}

}  // namespace
}  // namespace fontinfo_test

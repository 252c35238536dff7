// The reader of TrueType tables and the choice of a name record, on fonts
// written by the test font writer.
#include "fontinfo/font_tables.h"
#include "platform/failure.h"
#include "platform/memory_file.h"
#include "truetype_writer.h"

#include <gtest/gtest.h>

namespace fontinfo_test {
namespace {

using fontinfo::FontTables;

// The tables are passed by reference, so whatever a read leaves in them stays for the next read,
// as several tests below rely on.
bool read(const QByteArray& font, FontTables& tables) {
  platform::MemoryFile file(font);
  return fontinfo::readFontTables(file, tables);
}

QByteArray fontWithNames(const std::vector<NameEntry>& names) {
  return writeFont({{"head", headTable()}, {"name", nameTable(names)}});
}

// Reads name ID 1, the family; a failed read is only recorded, so the lookup still runs.
QString familyOf(const std::vector<NameEntry>& names, std::uint32_t localeId) {
  FontTables tables;
  EXPECT_TRUE(read(fontWithNames(names), tables));
  return fontinfo::nameString(tables, 1, localeId);
}

TEST(NameDecoding, FirstByteZeroMeansUtf16BigEndianOtherwiseOneCharacterPerByte) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  // A first byte of zero selects UTF-16 big-endian pairs, where a trailing odd byte is dropped;
  // otherwise each byte becomes the character of the same code, so 0xE9 gives U+00E9.
  const Case cases[] = {
      {QByteArray("\x00\x41\x00\x72", 4), QStringLiteral("Ar")},
      {QByteArray("\x00\x41\x00", 3), QStringLiteral("A")},  // trailing odd byte ignored
      {QByteArray("\x00\xE9\x4E\x2D", 4), QString::fromUtf16(u"\u00E9\u4E2D")},
      {QByteArray("Caf\xE9", 4), QString::fromUtf16(u"Caf\u00E9")},
      // UTF-8 bytes stay one character each: the code page is not single-byte.
      {QByteArray("\xC3\xA9", 2), QString::fromUtf16(u"\u00C3\u00A9")},
      {QByteArray(), QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fontinfo::decodeNameBytes(c.bytes), c.text) << c.bytes.toHex().constData();
  }
}

TEST(NameDecoding, RecordOfLengthZeroGivesEmptyStringAndReadsNothing) {
  std::vector<NameEntry> names{{3, 1, 0x0409, 1, {}}};
  FontTables tables;
  QByteArray font = fontWithNames(names);
  ASSERT_TRUE(read(font, tables));
  // A zero-length record still adds one entry to nameStrings, an empty one.
  ASSERT_EQ(tables.nameStrings.size(), 1u);
  EXPECT_TRUE(tables.nameStrings[0].isEmpty());
}

TEST(NameChoice, SystemLocaleRecordWinsOtherwiseTheLastPlatform3Record) {
  const std::vector<NameEntry> names{{3, 1, 0x0407, 1, utf16be(QStringLiteral("Deutsch"))},
                                     {3, 1, 0x0409, 1, utf16be(QStringLiteral("English"))},
                                     {3, 1, 0x040C, 1, utf16be(QStringLiteral("Francais"))}};
  // An exact language match wins; 0x0C0A matches nothing, so the last platform-3 record, the
  // French one, is taken.
  EXPECT_EQ(familyOf(names, 0x0409), QStringLiteral("English"));
  EXPECT_EQ(familyOf(names, 0x0407), QStringLiteral("Deutsch"));
  EXPECT_EQ(familyOf(names, 0x0C0A), QStringLiteral("Francais"));
  // Sort bits above the language make the identifier match no record.
  EXPECT_EQ(familyOf(names, 0x00010409), QStringLiteral("Francais"));
}

TEST(NameChoice, OtherPlatformsFillInOnlyWhileTheResultIsEmpty) {
  const NameEntry macEmpty{1, 0, 0, 1, {}};
  const NameEntry macRoman{1, 0, 0, 1, QByteArray("Mac Name")};
  const NameEntry macLater{1, 0, 0, 1, QByteArray("Later Mac")};
  const NameEntry windows{3, 1, 0x0407, 1, utf16be(QStringLiteral("Windows"))};
  const NameEntry otherId{1, 0, 0, 2, QByteArray("Subfamily")};

  // macEmpty leaves the result empty, macRoman fills it, and macLater is ignored because the
  // result is no longer empty; otherId carries name ID 2 and is skipped.
  EXPECT_EQ(familyOf({macEmpty, macRoman, macLater, otherId}, 0x0409), QStringLiteral("Mac Name"));
  // A platform-3 record replaces the Mac name even though its language differs from the system
  // locale.
  EXPECT_EQ(familyOf({macRoman, windows}, 0x0409), QStringLiteral("Windows"));
  EXPECT_EQ(familyOf({windows, macRoman}, 0x0409), QStringLiteral("Windows"));
  // With a name table read but no record for ID 1, the result is an empty string, not a failure.
  EXPECT_EQ(familyOf({otherId}, 0x0409), QString());
}

TEST(NameChoice, WithoutAnyNameTableReadTheLookupIsOutOfRange) {
  // A default FontTables has no name records, so the lookup throws instead of returning an empty
  // string.
  const FontTables fresh;
  try {
    fontinfo::nameString(fresh, 1, 0x0409);
    FAIL() << "no failure raised";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.code(), platform::error_code::kSubscriptOutOfRange);
    EXPECT_EQ(failure.description(), QStringLiteral("Subscript out of range"));
  }
}

TEST(FontTablesReader, HeadMagicNumberDecidesValidityWhateverTheSfntVersion) {
  // The sfnt version word is not checked: the TrueType value, OTTO and an arbitrary number are all
  // accepted.
  for (const std::uint32_t version : {0x00010000u, 0x4F54544Fu /* OTTO */, 0xDEADBEEFu}) {
    FontTables tables;
    EXPECT_TRUE(read(writeFont({{"head", headTable()}}, version), tables));
    EXPECT_TRUE(tables.valid);
  }
  FontTables tables;
  // A wrong magic number clears a valid flag set earlier, and the read then stops before the OS/2
  // table, so styleBits stays 0.
  tables.valid = true;
  const QByteArray wrongMagic = writeFont({{"head", headTable(0x5F0F3CF6)}, {"OS/2", os2Table(0x21)}});
  EXPECT_FALSE(read(wrongMagic, tables));
  EXPECT_FALSE(tables.valid);
  EXPECT_EQ(tables.styleBits, 0) << "tables of an invalid file are not read";
}

TEST(FontTablesReader, OnlyTheFirstHeadCountsAndTagsAreCaseSensitive) {
  FontTables tables;
  // The second head table, with magic 0, is ignored because only the first one is examined.
  EXPECT_TRUE(read(writeFont({{"head", headTable()}, {"head", headTable(0)}}), tables));
  EXPECT_TRUE(tables.valid);

  FontTables lowerCase;
  // Upper-case HEAD and Name are not recognised, so no head is found and the flag keeps its
  // initial false.
  EXPECT_FALSE(read(writeFont({{"HEAD", headTable()}, {"Name", nameTable({{}})}}), lowerCase));
  EXPECT_FALSE(lowerCase.valid);
}

TEST(FontTablesReader, WithoutHeadTheValidFlagKeepsItsValue) {
  const QByteArray noHead = writeFont({{"OS/2", os2Table(0x12)}});
  FontTables fresh;
  // Without a head table the read's result follows the existing flag: false leaves the OS/2 table
  // unread, while a preset true lets its 0x12 through.
  EXPECT_FALSE(read(noHead, fresh));
  EXPECT_EQ(fresh.styleBits, 0);

  FontTables stillValid;
  stillValid.valid = true;
  EXPECT_TRUE(read(noHead, stillValid));
  EXPECT_EQ(stillValid.styleBits, 0x12);
}

TEST(FontTablesReader, LaterTablesReplaceEarlierOnes) {
  FontTables tables;
  const QByteArray first =
      simpleFont(QStringLiteral("First"), QStringLiteral("Bold"), QStringLiteral("First Bold"), 0x20);
  ASSERT_TRUE(read(first, tables));
  const QByteArray second =
      writeFont({{"head", headTable()}, {"name", nameTable({{3, 1, 0x0409, 1, utf16be(QStringLiteral("Second"))}})}});
  ASSERT_TRUE(read(second, tables));
  EXPECT_EQ(fontinfo::nameString(tables, 1, 0x0409), QStringLiteral("Second"));
  // The second font's records replace the first font's whole set, so the subfamily record of the
  // first font is gone.
  EXPECT_EQ(fontinfo::nameString(tables, 2, 0x0409), QString()) << "records are replaced whole";
  EXPECT_EQ(tables.styleBits, 0x20) << "no OS/2 table: the style bits stay";
}

// Every prefix of a good font must fail cleanly: nothing read out of bounds,
// and the names are either the previous ones or the complete new ones.
TEST(FontTablesReader, TruncatedFilesFailAndKeepWholeTables) {
  const QByteArray previous =
      simpleFont(QStringLiteral("Old"), QStringLiteral("Regular"), QStringLiteral("Old Regular"), 0x40);
  const QByteArray font =
      simpleFont(QStringLiteral("New"), QStringLiteral("Italic"), QStringLiteral("New Italic"), 0x01);
  // Each length from 0 up to one byte short of the whole font is tried, always on top of a fully
  // read previous font.
  for (qsizetype length = 0; length < font.size(); ++length) {
    FontTables tables;
    ASSERT_TRUE(read(previous, tables));
    const bool complete = read(font.left(length), tables);
    const QString family = fontinfo::nameString(tables, 1, 0x0409);
    EXPECT_TRUE(family == QStringLiteral("Old") || family == QStringLiteral("New")) << length;
    // Both fonts carry three name records, so the count is three whichever set survives.
    EXPECT_EQ(tables.nameRecords->size(), 3u) << length;
    if (complete) {
      // Only the OS/2 bytes after fsSelection may be missing.
      EXPECT_GE(length, font.size() - 32) << length;
      EXPECT_EQ(tables.styleBits, 0x01);
    }
  }
}

// Writes a big-endian 16-bit value into a copy of the font and returns that copy.
QByteArray withU16(QByteArray font, qsizetype at, std::uint16_t value) {
  font[at] = static_cast<char>(value >> 8);
  font[at + 1] = static_cast<char>(value & 0xFF);
  return font;
}

TEST(FontTablesReader, HostileCountsAndOffsetsFailWithoutReadingOutOfBounds) {
  const QByteArray good = simpleFont(QStringLiteral("Good"), QStringLiteral("Regular"), QStringLiteral("Good Regular"));
  // 12 bytes of header, three 16-byte directory entries and a head table padded to 56 bytes place
  // the name table at 116.
  const qsizetype nameOffset = 12 + 3 * 16 + 56;  // after the directory and the padded head
  // The name table starts with three 16-bit fields: format, record count at +2 and string offset
  // at +4; records follow at +6, each with its length at +8 and offset at +10.
  const qsizetype firstRecord = nameOffset + 6;
  struct Case {
    const char* what;
    QByteArray font;
  };
  // A directory entry starts at 12 + 16 * entry, and its 4-byte table offset lies 8 bytes into it.
  const auto withTableOffset = [&](int entry, const char* offset) {
    return QByteArray(good).replace(12 + 16 * entry + 8, 4, QByteArray(offset, 4));
  };
  const Case cases[] = {
      {"no tables", withU16(good, 4, 0)},
      {"directory longer than the file", withU16(good, 4, 0xFFFF)},
      {"name count 0", withU16(good, nameOffset + 2, 0)},
      {"name count beyond the file", withU16(good, nameOffset + 2, 0xFFFF)},
      {"string offset beyond the file", withU16(good, nameOffset + 4, 0xFFFF)},
      {"record offset beyond the file", withU16(good, firstRecord + 10, 0xFFF0)},
      {"record length beyond the file", withU16(good, firstRecord + 8, 0xFFFF)},
      {"head offset beyond the file", withTableOffset(0, "\xFF\xFF\xFF\xF0")},
      {"name offset beyond the file", withTableOffset(1, "\x7F\xFF\xFF\xF0")},
  };
  for (const Case& c : cases) {
    FontTables tables;
    // The valid flag is preset so that a false result shows a failure of the read, not just an
    // unchanged flag.
    tables.valid = true;
    EXPECT_FALSE(read(c.font, tables)) << c.what;
    EXPECT_FALSE(tables.nameRecords.has_value()) << c.what;
  }
}

TEST(FontTablesReader, NameTableAskingForMoreStringBytesThanTheLimitIsRefused) {
  // 20 records each pointing at the same 64 KiB: 1.3 MB of strings from a
  // file of 66 KB.
  std::vector<NameEntry> names(20, NameEntry{1, 0, 0, 1, {}});
  QByteArray table = nameTable(names);
  table.append(QByteArray(65535, 'x'));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const qsizetype record = 6 + 12 * static_cast<qsizetype>(i);
    // Each record's length field, 8 bytes into its 12-byte record, is set to 0xFFFF, the maximum.
    table = withU16(table, record + 8, 0xFFFF);
  }
  FontTables tables;
  EXPECT_FALSE(read(writeFont({{"head", headTable()}, {"name", table}}), tables));
  EXPECT_FALSE(tables.nameRecords.has_value());

  // 16 records of 65535 bytes make 1048560 bytes, while the 20 before made 1310700.
  names.resize(16);  // exactly 1 MiB less 16 bytes: within the limit
  QByteArray smaller = nameTable(names);
  smaller.append(QByteArray(65535, 'x'));
  for (std::size_t i = 0; i < names.size(); ++i) {
    smaller = withU16(smaller, 6 + 12 * static_cast<qsizetype>(i) + 8, 0xFFFF);
  }
  EXPECT_TRUE(read(writeFont({{"head", headTable()}, {"name", smaller}}), tables));
  // The records are Mac ones and the bytes are 'x', so each byte decodes to one character, giving
  // 65535.
  EXPECT_EQ(tables.nameStrings.back().size(), 65535);
}

}  // namespace
}  // namespace fontinfo_test

/*
 * The font is read in stages through one cursor: the table directory, then the first "head" entry,
 * which decides whether the file is valid, then each "name" and "OS/2" entry in directory order.
 * Each stage seeks to an absolute offset before it reads, so no stage depends on where an earlier
 * one left the cursor. A stage copies its results into FontTables only after its reads have all
 * succeeded. decodeNameBytes and nameString then turn the stored records into text.
 */
#include "fontinfo/font_tables.h"

#include "fontinfo/font_cursor.h"
#include "platform/failure.h"

namespace fontinfo {
namespace {

constexpr qint64 kOffsetTableSize = 12;
constexpr qint64 kDirectoryEntrySize = 16;
constexpr qint64 kNameHeaderSize = 6;
constexpr qint64 kNameRecordSize = 12;
constexpr qint64 kHeadMagicOffset = 12;
constexpr qint64 kFsSelectionOffset = 62;
constexpr std::uint16_t kWindowsPlatform = 3;

struct DirectoryEntry {
  QByteArray tag;
  qint64 offset = 0;
};

std::optional<std::vector<DirectoryEntry>> readDirectory(FontCursor& cursor) {
  // numTables follows the u32 sfnt version, so it starts at byte 4.
  cursor.seek(4);
  const std::optional<std::uint16_t> numTables = cursor.readU16();
  if (!numTables || *numTables == 0) return std::nullopt;
  // One read for the whole directory: its size is checked against the file
  // before anything is allocated for it.
  cursor.seek(kOffsetTableSize);
  // numTables is a u16, so this request is at most 16 × 65535 bytes.
  const std::optional<QByteArray> raw = cursor.readBytes(kDirectoryEntrySize * *numTables);
  if (!raw) return std::nullopt;
  std::vector<DirectoryEntry> entries(*numTables);
  for (qint64 i = 0; i < *numTables; ++i) {
    const char* entry = raw->constData() + i * kDirectoryEntrySize;
    // Only the tag (bytes 0 to 3) and the offset (bytes 8 to 11) of each 16-byte entry are kept;
    // the checksum and the length are skipped.
    entries[static_cast<std::size_t>(i)] = {QByteArray(entry, 4), fromBigEndian32(entry + 8)};
  }
  return entries;
}

// The first "head" entry decides the valid flag; false when its magic number
// cannot be read.
bool readHead(FontCursor& cursor, const std::vector<DirectoryEntry>& directory, FontTables& tables) {
  for (const DirectoryEntry& entry : directory) {
    if (entry.tag != "head") continue;
    cursor.seek(entry.offset + kHeadMagicOffset);
    const std::optional<std::uint32_t> magic = cursor.readU32();
    if (!magic) return false;
    // A "head" whose magic does not match still returns true with valid false, and readFontTables
    // then stops. Without any "head" entry, valid keeps its earlier value.
    tables.valid = *magic == kHeadMagicNumber;
    return true;
  }
  return true;
}

bool readNameTable(FontCursor& cursor, qint64 tableOffset, FontTables& tables) {
  cursor.seek(tableOffset);
  const std::optional<QByteArray> header = cursor.readBytes(kNameHeaderSize);
  if (!header) return false;
  // The format field (bytes 0 to 1) is ignored.
  const std::uint16_t count = fromBigEndian16(header->constData() + 2);
  const std::uint16_t stringOffset = fromBigEndian16(header->constData() + 4);
  if (count == 0) return false;
  const std::optional<QByteArray> raw = cursor.readBytes(kNameRecordSize * count);
  if (!raw) return false;

  std::vector<NameRecord> records(count);
  qint64 stringBytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char* r = raw->constData() + static_cast<qsizetype>(i) * kNameRecordSize;
    records[i] = {fromBigEndian16(r),     fromBigEndian16(r + 2), fromBigEndian16(r + 4),
                  fromBigEndian16(r + 6), fromBigEndian16(r + 8), fromBigEndian16(r + 10)};
    // The sum cannot overflow a qint64, since it is at most 65535 × 65535.
    stringBytes += records[i].length;
  }
  if (stringBytes > kMaxNameStringBytes) return false;

  std::vector<QString> strings(count);
  // stringOffset counts from the start of the "name" table, and each record's offset counts from
  // that storage.
  const qint64 storage = tableOffset + stringOffset;
  for (std::size_t i = 0; i < count; ++i) {
    if (records[i].length == 0) continue;
    cursor.seek(storage + records[i].offset);
    const std::optional<QByteArray> bytes = cursor.readBytes(records[i].length);
    if (!bytes) return false;
    strings[i] = decodeNameBytes(*bytes);
  }
  // These assignments come only after every string has been read, so a failure partway through
  // leaves the previous names untouched.
  tables.nameRecords = std::move(records);
  tables.nameStrings = std::move(strings);
  return true;
}

bool readStyleBits(FontCursor& cursor, qint64 tableOffset, FontTables& tables) {
  cursor.seek(tableOffset + kFsSelectionOffset);
  const std::optional<std::uint16_t> fsSelection = cursor.readU16();
  if (!fsSelection) return false;
  tables.styleBits = *fsSelection;
  return true;
}

}  // namespace

bool readFontTables(platform::RandomAccessFile& file, FontTables& tables) {
  FontCursor cursor(file);
  const std::optional<std::vector<DirectoryEntry>> directory = readDirectory(cursor);
  if (!directory) return false;
  if (!readHead(cursor, *directory, tables)) return false;
  if (!tables.valid) return false;
  for (const DirectoryEntry& entry : *directory) {
    if (entry.tag == "name") {
      if (!readNameTable(cursor, entry.offset, tables)) return false;
    } else if (entry.tag == "OS/2") {
      if (!readStyleBits(cursor, entry.offset, tables)) return false;
    }
  }
  return true;
}

QString decodeNameBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  // A nonzero first byte selects Latin-1. For example, the bytes 00 41 00 42 decode as UTF-16 to
  // "AB".
  if (bytes.front() != '\0') return QString::fromLatin1(bytes);
  QString text;
  text.reserve(bytes.size() / 2);
  // The condition i + 1 < size stops before a trailing odd byte.
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    text.append(QChar(fromBigEndian16(bytes.constData() + i)));
  }
  return text;
}

QString nameString(const FontTables& tables, std::uint16_t nameId, std::uint32_t localeId) {
  if (!tables.nameRecords) {
    throw platform::Failure(platform::error_code::kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
  }
  const std::vector<NameRecord>& records = *tables.nameRecords;
  QString result;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].nameId != nameId) continue;
    if (records[i].platformId == kWindowsPlatform) {
      // Each platform-3 match overwrites the result, and only a language match stops the loop. For
      // example, with locale 0x409 and the records platform 1 "A", platform 3 lang 0x409 "B" and
      // platform 3 lang 0x407 "C", the result is "B".
      result = tables.nameStrings[i];
      // Compared as whole numbers: an identifier with sort bits above the
      // 16 language bits never matches.
      if (std::uint32_t{records[i].languageId} == localeId) break;
    } else if (result.isEmpty()) {
      result = tables.nameStrings[i];
    }
  }
  return result;
}

}  // namespace fontinfo

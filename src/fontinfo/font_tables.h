#pragma once
// What the inspector keeps of a TrueType file, and the reader that fills it.
//
// The parts of the file that are read (all integers big-endian):
//   offset table    at 0:  sfnt version (u32, ignored), numTables (u16), 3 x u16 unused
//   table directory at 12: numTables entries of tag[4], checkSum, offset, length (u32)
//   "head"          magicNumber (u32) at table offset 12, must be 0x5F0F3CF5
//   "name"          format, count, stringOffset (u16); count records of six u16:
//                   platformID, encodingID, languageID, nameID, length, offset
//   "OS/2"          fsSelection (u16) at table offset 62
// Checksums are never verified and table lengths are not used: only the file's
// own size bounds a read.
#include "fontinfo/name_record.h"
#include "platform/random_access_file.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace fontinfo {

inline constexpr std::uint32_t kHeadMagicNumber = 0x5F0F3CF5;

// A hostile "name" table can point all of its 65535 records at the same
// 64 KiB of string storage and so ask for gigabytes of text. Real tables hold
// a few kilobytes of strings (tens of kilobytes for fonts named in many
// languages); a table whose record lengths add up to more than this is
// refused before any string is read.
inline constexpr qint64 kMaxNameStringBytes = 1024 * 1024;

struct FontTables {
  // The "head" magic number matched; kept until the owner resets it.
  bool valid = false;
  // Absent until a "name" table has been read completely.
  std::optional<std::vector<NameRecord>> nameRecords;
  // One decoded string per name record, same index; empty for length 0.
  std::vector<QString> nameStrings;
  // fsSelection of "OS/2"; zero until read.
  std::uint16_t styleBits = 0;
};

// Reads the file's tables into tables. The first "head" entry of the
// directory sets tables.valid; when valid is then false nothing else is read.
// Otherwise every "name" and "OS/2" entry, in directory order, replaces what
// tables held for it.
//
// Returns false when the file is not valid or a read fails: numTables or a
// name count of 0, or any structure reaching beyond the end of the file. Each
// table is taken whole or not at all, so a truncated "name" table leaves the
// previous names in place; what earlier tables of the same file set stays.
bool readFontTables(platform::RandomAccessFile& file, FontTables& tables);

// A record's bytes as text: UTF-16 big-endian when the first byte is 0 (a
// trailing odd byte is ignored); otherwise one character per byte, the byte's
// value as its code (Latin-1). The system's code page is UTF-8, which is not
// a single-byte code page, so the bytes are taken one by one as Latin-1.
QString decodeNameBytes(const QByteArray& bytes);

// The string of a name ID: the platform-3 record whose language is localeId
// wins; otherwise the last platform-3 record of that ID; records of other
// platforms count only while the result is still empty. An ID that occurs in
// no record gives the empty text. Raises platform::Failure
// kSubscriptOutOfRange when no "name" table has been read.
QString nameString(const FontTables& tables, std::uint16_t nameId, std::uint32_t localeId);

}  // namespace fontinfo

/*
 * Builds big-endian sfnt byte images for the tests. put16 and put32 write values high byte first,
 * and the table builders produce head, name and OS/2 tables with only a few fields set. writeFont
 * places the tables behind a 12-byte offset table and one 16-byte directory record per table, and
 * tablesOf reads such a directory back. simpleFont combines all of these into a three-table font.
 */
#include "truetype_writer.h"

#include <QtEndian>

namespace fontinfo_test {
namespace {

// Keeps only the low 16 bits, high byte first: 0x12345 is written as 0x23 0x45.
void put16(QByteArray& out, std::uint32_t value) {
  out.append(static_cast<char>((value >> 8) & 0xFF));
  out.append(static_cast<char>(value & 0xFF));
}

void put32(QByteArray& out, std::uint32_t value) {
  put16(out, value >> 16);
  put16(out, value & 0xFFFF);
}

// Reads four bytes at byte offset `at` as an unsigned big-endian value.
std::uint32_t get32(const QByteArray& in, qsizetype at) { return qFromBigEndian<quint32>(in.constData() + at); }

}  // namespace

QByteArray utf16be(const QString& text) {
  QByteArray out;
  // One 16-bit unit per QChar, so a character outside the BMP is written as its surrogate pair.
  for (const QChar c : text) put16(out, c.unicode());
  return out;
}

QByteArray headTable(std::uint32_t magicNumber) {
  // Every field except version and the magic number at byte 12 stays zero.
  QByteArray head(54, '\0');
  qToBigEndian<quint32>(0x00010000, head.data());  // version
  qToBigEndian<quint32>(magicNumber, head.data() + 12);
  return head;
}

QByteArray nameTable(const std::vector<NameEntry>& entries) {
  QByteArray out;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  // The storage offset is 6 header bytes plus 12 per record, so three records put the strings at
  // byte 42.
  put16(out, static_cast<std::uint32_t>(6 + 12 * entries.size()));
  QByteArray storage;
  for (const NameEntry& e : entries) {
    put16(out, e.platformId);
    put16(out, e.encodingId);
    put16(out, e.languageId);
    put16(out, e.nameId);
    put16(out, static_cast<std::uint32_t>(e.bytes.size()));
    // Each string's offset is the storage length before it is appended, so offsets are relative to
    // the start of storage.
    put16(out, static_cast<std::uint32_t>(storage.size()));
    storage.append(e.bytes);
  }
  return out + storage;
}

QByteArray os2Table(std::uint16_t fsSelection) {
  QByteArray os2(96, '\0');
  // A zeroed 96-byte table with only fsSelection set, at byte 62.
  qToBigEndian<quint16>(fsSelection, os2.data() + 62);
  return os2;
}

QByteArray writeFont(const std::vector<Table>& tables, std::uint32_t sfntVersion) {
  QByteArray out;
  put32(out, sfntVersion);
  put16(out, static_cast<std::uint32_t>(tables.size()));
  // searchRange, entrySelector and rangeShift are all left at zero.
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  // Table data starts after the header and the directory: with three tables, at byte 60.
  std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
  QByteArray body;
  for (const Table& t : tables) {
    out.append(t.tag.left(4));
    put32(out, 0);  // checksum, never verified
    // Body padding to four bytes means every table starts on a 4-byte boundary, while the recorded
    // length stays the unpadded size.
    put32(out, offset + static_cast<std::uint32_t>(body.size()));
    put32(out, static_cast<std::uint32_t>(t.bytes.size()));
    body.append(t.bytes);
    while (body.size() % 4 != 0) body.append('\0');
  }
  return out + body;
}

std::vector<Table> tablesOf(const QByteArray& font) {
  std::vector<Table> tables;
  // numTables is at byte 4; each record's offset is at +8 and its length at +12.
  const int count = qFromBigEndian<quint16>(font.constData() + 4);
  for (int i = 0; i < count; ++i) {
    const qsizetype entry = 12 + 16 * i;
    tables.push_back({font.mid(entry, 4), font.mid(get32(font, entry + 8), get32(font, entry + 12))});
  }
  return tables;
}

QByteArray simpleFont(const QString& family, const QString& subFamily, const QString& fullName,
                      std::uint16_t fsSelection) {
  // Platform 3, encoding 1, US English, with name IDs 1, 2 and 4.
  const std::vector<NameEntry> names{
      {3, 1, 0x0409, 1, utf16be(family)}, {3, 1, 0x0409, 2, utf16be(subFamily)}, {3, 1, 0x0409, 4, utf16be(fullName)}};
  return writeFont({{"head", headTable()}, {"name", nameTable(names)}, {"OS/2", os2Table(fsSelection)}});
}

}  // namespace fontinfo_test

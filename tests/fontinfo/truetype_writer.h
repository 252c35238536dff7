#pragma once
// Writes small TrueType files for the inspector's tests: an offset table, a
// directory and the tables given, each padded to four bytes. Only the parts
// the inspector reads are filled in; no glyphs, no checksums.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace fontinfo_test {

struct Table {
  QByteArray tag;  // four bytes
  QByteArray bytes;
};

struct NameEntry {
  std::uint16_t platformId = 3;
  std::uint16_t encodingId = 1;
  std::uint16_t languageId = 0x0409;
  std::uint16_t nameId = 1;
  QByteArray bytes;  // as stored: see utf16be()
};

// The text as UTF-16 big-endian, the form of platform-3 records.
QByteArray utf16be(const QString& text);

QByteArray headTable(std::uint32_t magicNumber = 0x5F0F3CF5);
QByteArray nameTable(const std::vector<NameEntry>& entries);
QByteArray os2Table(std::uint16_t fsSelection);

QByteArray writeFont(const std::vector<Table>& tables, std::uint32_t sfntVersion = 0x00010000);

// The tables of an existing font file, in directory order.
std::vector<Table> tablesOf(const QByteArray& font);

// A font with the usual three tables and these names in platform 3, US
// English: family, subfamily, full name.
QByteArray simpleFont(const QString& family, const QString& subFamily, const QString& fullName,
                      std::uint16_t fsSelection = 0);

}  // namespace fontinfo_test

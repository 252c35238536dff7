// Feeds arbitrary bytes to the TrueType table reader as a font file, both on
// fresh tables and on tables already filled by a good font, and looks up
// every name the inspector offers. Any read outside the input, any
// undefined behaviour or an unbounded allocation is a finding.
#include "fontinfo/font_tables.h"
#include "platform/failure.h"
#include "platform/memory_file.h"

#include <cstddef>
#include <cstdint>

namespace {

void lookUpEveryName(const fontinfo::FontTables& tables) {
  for (std::uint16_t nameId = 0; nameId <= 7; ++nameId) {
    for (const std::uint32_t locale : {0x0409u, 0x0407u}) {
      try {
        (void)fontinfo::nameString(tables, nameId, locale);
      } catch (const platform::Failure&) {
        // No "name" table read: the documented out-of-range failure.
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  fontinfo::FontTables fresh;
  platform::MemoryFile file(bytes);
  fontinfo::readFontTables(file, fresh);
  lookUpEveryName(fresh);

  // A second read into the same tables, as loading another file does, with
  // the valid flag kept from the first.
  fresh.valid = true;
  fontinfo::readFontTables(file, fresh);
  lookUpEveryName(fresh);
  if (fresh.nameRecords && fresh.nameRecords->size() != fresh.nameStrings.size()) __builtin_trap();
  return 0;
}

#pragma once
// One record of a TrueType "name" table: which string it is, for which
// platform and language, and where its bytes lie.
#include <cstdint>

namespace fontinfo {

struct NameRecord {
  std::uint16_t platformId = 0;
  std::uint16_t encodingId = 0;
  std::uint16_t languageId = 0;
  std::uint16_t nameId = 0;
  std::uint16_t length = 0;  // bytes
  std::uint16_t offset = 0;  // bytes from the start of the string storage
};

}  // namespace fontinfo

#include "tools/composite_check/hide_layers.h"

#include <fstream>
#include <vector>

#include "engine/base/error.h"
#include "engine/io/byte_cursor.h"
#include "engine/io/mapped_file.h"
#include "engine/psd/psd_sections.h"

namespace compositecheck {
namespace {

// The file offset of every layer record's flags byte, in record order.
std::vector<uint64_t> flagOffsets(const engine::MappedFile& file, const engine::PsdSections& s) {
  const bool psb = s.info.version == 2;
  engine::ByteCursor c(file.data() + s.layerInfo.offset, s.layerInfo.length, s.layerInfo.offset, "layer info", false);
  const int16_t signedCount = c.i16();
  const int count = signedCount < 0 ? -signedCount : signedCount;
  std::vector<uint64_t> out;
  for (int i = 0; i < count; ++i) {
    c.skip(16);  // rect
    const uint16_t channels = c.u16();
    c.skip(uint64_t{channels} * (psb ? 10 : 6));
    c.skip(8 + 2);  // "8BIM", blend key, opacity, clipping
    out.push_back(c.fileOffset());
    c.skip(2);  // flags, filler
    c.skip(c.u32());
  }
  return out;
}

}  // namespace

void writeWithLayersHidden(const std::string& path, const std::string& out, const std::vector<size_t>& indices) {
  engine::MappedFile file(path);
  const engine::PsdSections s = engine::readPsdSections(file);
  const std::vector<uint64_t> flags = flagOffsets(file, s);
  std::vector<uint8_t> bytes(file.data(), file.data() + file.size());
  for (size_t index : indices) {
    if (index >= flags.size())
      throw engine::Error("layer " + std::to_string(index) + " does not exist: " + path + " has " +
                          std::to_string(flags.size()) + " layers");
    bytes[flags[index]] |= 0x02;  // bit 1: hidden
  }
  std::ofstream o(out, std::ios::binary);
  o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!o) throw engine::Error("cannot write " + out);
}

}  // namespace compositecheck

#include "psd_writer/sections.h"

namespace psdwriter {

void writeFileHeader(ByteOutput& out, const FileHeader& header) {
  out.text("8BPS");
  out.u16(header.version);
  out.zeros(6);
  out.u16(header.channels);
  out.u32(header.height);
  out.u32(header.width);
  out.u16(header.depth);
  out.u16(header.mode);
}

void writeColorModeData(ByteOutput& out, const std::vector<uint8_t>& data) {
  out.u32(static_cast<uint32_t>(data.size()));
  out.append(data);
}

void writeImageResources(ByteOutput& out, const std::vector<Resource>& resources) {
  const uint64_t section = out.lengthField();
  for (const Resource& r : resources) {
    out.text("8BIM");
    out.u16(r.id);
    out.u16(0);  // empty name, padded to an even length
    out.u32(static_cast<uint32_t>(r.data.size()));
    out.append(r.data);
    if (r.data.size() % 2 != 0) out.u8(0);
  }
  out.patchLength(section);
}

void writeMergedImage(ByteOutput& out, uint16_t compression, const PixelLayout& layout, const RowSource& rows,
                      const PixelOptions& options) {
  out.u16(compression);
  writePixelData(out, compression, layout, rows, options);
}

}  // namespace psdwriter

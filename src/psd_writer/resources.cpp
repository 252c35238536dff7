#include "psd_writer/resources.h"

#include "psd_writer/byte_writer.h"

namespace psdwriter {

std::vector<uint8_t> versionInfoResource(bool hasRealMergedData, std::string_view programName) {
  ByteWriter w;
  w.u32(1);
  w.u8(hasRealMergedData ? 1 : 0);
  w.unicode(programName);  // writer
  w.unicode(programName);  // reader
  w.u32(1);
  return w.take();
}

std::vector<uint8_t> resolutionResource(double ppi) {
  ByteWriter w;
  const auto fixed = static_cast<uint32_t>(ppi * 65536.0);  // 16.16 fixed point
  for (int axis = 0; axis < 2; ++axis) {
    w.u32(fixed);
    w.u16(1);  // shown in pixels per inch
    w.u16(1);  // sizes shown in inches
  }
  return w.take();
}

std::vector<uint8_t> alphaNamesResource(const std::vector<std::string>& names) {
  ByteWriter w;
  for (const std::string& n : names) {
    w.u8(static_cast<uint8_t>(n.size()));
    w.text(n);
  }
  return w.take();
}

std::vector<uint8_t> displayInfoResource(const std::vector<ChannelDisplayEntry>& channels) {
  ByteWriter w;
  w.u32(1);
  for (const auto& c : channels) {
    w.u16(c.space);
    for (uint16_t v : c.components) w.u16(v);
    w.u16(c.solidity);
    w.u8(c.kind);
  }
  return w.take();
}

}  // namespace psdwriter

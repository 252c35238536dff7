#include "psd_writer/psd_builder.h"

#include "psd_writer/layer_section.h"
#include "psd_writer/pixel_data.h"

namespace psdwriter {
namespace {

PixelOptions mergedOptions(const PsdBuilder& b) {
  PixelOptions o;
  o.psb = b.version == 2;
  o.rleShortestRun = b.rleShortestRun;
  o.zipStreamPerChannel = b.zipStreamPerPlane;
  return o;
}

void writeLayers(ByteOutput& out, const PsdBuilder& b) {
  LayerSectionOptions o;
  o.depth = b.depth;
  o.psb = b.version == 2;
  o.rleShortestRun = b.rleShortestRun;
  o.globalBlocks = b.globalBlocks;
  if (b.layers.empty()) {
    if (!b.layerSection) {
      out.number(0, o.psb ? 8 : 4);
      return;
    }
    o.infoAlignment = 4;  // the count and two zero bytes
    writeLayerSection(out, b.layerCount, {}, o);
    return;
  }
  std::vector<LayerRecord> records;
  for (const Layer& l : b.layers) records.push_back(layerRecord(l, b.depth));
  const auto count = static_cast<int16_t>(b.layers.size());
  writeLayerSection(out, b.mergedTransparency ? static_cast<int16_t>(-count) : count, records, o);
}

}  // namespace

void PsdBuilder::fillPattern(uint32_t seed) {
  planes.assign(channels, std::vector<uint8_t>(rowBytes() * height));
  uint32_t s = seed * 2654435761u + 12345;
  for (uint16_t c = 0; c < channels; ++c) {
    auto& p = planes[c];
    for (size_t i = 0; i < p.size(); ++i) {
      s = s * 1103515245u + 12345u;
      // Long runs in the first third of each row, noise after.
      const size_t inRow = i % rowBytes();
      p[i] =
          inRow < rowBytes() / 3 ? static_cast<uint8_t>(c * 40 + (i / rowBytes()) % 7) : static_cast<uint8_t>(s >> 16);
    }
    if (depth == 32) {
      // Keep floats finite and mostly in 0..1: exponent byte near 0x3f.
      for (size_t i = 0; i < p.size(); i += 4) p[i] = static_cast<uint8_t>(0x3e + (p[i] & 1));
    }
  }
}

void PsdBuilder::write(ByteOutput& out) const {
  writeFileHeader(out, {version, channels, height, width, depth, mode});
  writeColorModeData(out, colorModeData);
  writeImageResources(out, resources);
  writeLayers(out, *this);
  writeMergedImage(out, compression, {static_cast<unsigned>(planes.size()), width, height, depth},
                   planeRows(planes, rowBytes()), mergedOptions(*this));
}

std::vector<uint8_t> PsdBuilder::build() const {
  ByteWriter w;
  write(w);
  return w.take();
}

std::vector<uint8_t> PsdBuilder::imageData() const {
  return pixelData(compression, {static_cast<unsigned>(planes.size()), width, height, depth},
                   planeRows(planes, rowBytes()), mergedOptions(*this));
}

}  // namespace psdwriter

#pragma once
// A whole document built in memory, field by field: every colour mode,
// depth and compression of the merged image, PSD and PSB, resources, colour
// mode data, layers, and knobs to make each field what a test needs.
#include <cstdint>
#include <string>
#include <vector>

#include "psd_writer/byte_writer.h"
#include "psd_writer/layer.h"
#include "psd_writer/resources.h"
#include "psd_writer/sections.h"

namespace psdwriter {

struct PsdBuilder {
  uint16_t version = 1;  // 2: the large document format (PSB)
  uint16_t mode = 3;     // RGB
  uint16_t depth = 8;
  uint32_t width = 4, height = 3;
  uint16_t channels = 3;
  std::vector<uint8_t> colorModeData;
  std::vector<Resource> resources;

  // Layer and mask information. With layers: their records (bottom first,
  // 8 or 16 bits), the count negative when `mergedTransparency` is set (the
  // merged image's first extra channel is its transparency). Without, and
  // `layerSection` set: a layer info holding only `layerCount` (negative:
  // the same) and two zero bytes standing in for the records. Otherwise the
  // section is empty.
  std::vector<Layer> layers;
  bool mergedTransparency = false;
  std::vector<uint8_t> globalBlocks;  // tagged blocks after the layer info ("8BIM", key, length, data)
  bool layerSection = false;
  int16_t layerCount = 0;

  uint16_t compression = 0;  // of the merged image: 0 raw, 1 RLE, 2 ZIP, 3 ZIP with prediction
  bool zipStreamPerPlane = false;
  unsigned rleShortestRun = 2;  // of every RLE row, merged and layers' (packbits.h)
  // The merged image, one plane per channel: height rows of packed
  // big-endian samples.
  std::vector<std::vector<uint8_t>> planes;

  size_t rowBytes() const { return (size_t{width} * depth + 7) / 8; }
  // Fills `planes` with a deterministic pattern that has runs and noise.
  void fillPattern(uint32_t seed = 1);

  void write(ByteOutput& out) const;
  std::vector<uint8_t> build() const;
  // The merged image data alone (after the compression field).
  std::vector<uint8_t> imageData() const;
};

}  // namespace psdwriter

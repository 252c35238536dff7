#pragma once
// The sections of a document in file order, each written to a ByteOutput:
//   file header: "8BPS", version (1 PSD, 2 PSB), six reserved zero bytes,
//     channel count, height, width, depth and colour mode;
//   colour mode data: a length and the palette or duotone data;
//   image resources: a length, then blocks of "8BIM", id, an empty name
//     padded to an even length, the data's length and the data (padded to
//     an even length);
//   layer and mask information (layer_section.h);
//   merged image: the compression field, then its pixel data.
// All numbers are big-endian.
#include <cstdint>
#include <vector>

#include "psd_writer/byte_writer.h"
#include "psd_writer/pixel_data.h"

namespace psdwriter {

struct FileHeader {
  uint16_t version = 1;
  uint16_t channels = 3;
  uint32_t height = 0, width = 0;
  uint16_t depth = 8;
  uint16_t mode = 3;  // 0 bitmap, 1 grayscale, 2 indexed, 3 RGB, 4 CMYK, 7 multichannel, 8 duotone, 9 Lab
};

void writeFileHeader(ByteOutput& out, const FileHeader& header);

void writeColorModeData(ByteOutput& out, const std::vector<uint8_t>& data);

struct Resource {
  uint16_t id = 0;
  std::vector<uint8_t> data;
};

void writeImageResources(ByteOutput& out, const std::vector<Resource>& resources);

// The compression field, then the channels' data.
void writeMergedImage(ByteOutput& out, uint16_t compression, const PixelLayout& layout, const RowSource& rows,
                      const PixelOptions& options = {});

}  // namespace psdwriter

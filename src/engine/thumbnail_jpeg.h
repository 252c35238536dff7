#pragma once
// Decodes the JFIF preview a document stores among its image resources
// (psd/image_resources.h) into 8-bit RGBA rows, through libjpeg.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct RgbaPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows of width * 4 bytes, top to bottom
};

// `bgr`: the oldest preview form, whose red and blue are swapped. The
// picture may hold at most `maxPixels` pixels. Throws Error when the data is
// not a JPEG picture of three colours, is damaged, or is too large.
RgbaPicture decodeJpegThumbnail(const uint8_t* data, size_t size, bool bgr, uint64_t maxPixels);

}  // namespace engine

#include "engine/png/adam7.h"

#include <cstring>

namespace engine {

Adam7Pass adam7Pass(int pass, uint32_t width, uint32_t height) {
  static const uint32_t kStartX[7] = {0, 4, 0, 2, 0, 1, 0};
  static const uint32_t kStartY[7] = {0, 0, 4, 0, 2, 0, 1};
  static const uint32_t kStepX[7] = {8, 8, 4, 4, 2, 2, 1};
  static const uint32_t kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
  Adam7Pass p{kStartX[pass], kStartY[pass], kStepX[pass], kStepY[pass], 0, 0};
  if (width > p.startX) p.width = static_cast<uint32_t>((uint64_t{width} - p.startX + p.stepX - 1) / p.stepX);
  if (height > p.startY) p.height = static_cast<uint32_t>((uint64_t{height} - p.startY + p.stepY - 1) / p.stepY);
  return p;
}

void extractAdam7Row(const uint8_t* imageRow, unsigned bitsPerPixel, const Adam7Pass& pass, uint8_t* out) {
  if (bitsPerPixel >= 8) {
    const size_t pixelBytes = bitsPerPixel / 8;
    for (uint32_t i = 0; i < pass.width; ++i)
      std::memcpy(out + size_t{i} * pixelBytes, imageRow + (size_t{pass.startX} + size_t{i} * pass.stepX) * pixelBytes,
                  pixelBytes);
    return;
  }
  // Sub-byte pixels are packed most significant bits first.
  const unsigned mask = (1u << bitsPerPixel) - 1;
  std::memset(out, 0, (uint64_t{pass.width} * bitsPerPixel + 7) / 8);
  for (uint32_t i = 0; i < pass.width; ++i) {
    const uint64_t srcBit = (uint64_t{pass.startX} + uint64_t{i} * pass.stepX) * bitsPerPixel;
    const unsigned value = (imageRow[srcBit / 8] >> (8 - bitsPerPixel - srcBit % 8)) & mask;
    const uint64_t dstBit = uint64_t{i} * bitsPerPixel;
    out[dstBit / 8] = static_cast<uint8_t>(out[dstBit / 8] | (value << (8 - bitsPerPixel - dstBit % 8)));
  }
}

}  // namespace engine

#include "engine/psd/zip_prediction.h"

#include <cstddef>

namespace engine {

void unpredictRow(uint8_t* row, uint32_t width, uint16_t depth, std::vector<uint8_t>& scratch) {
  if (depth == 8) {
    for (uint32_t x = 1; x < width; ++x) row[x] = static_cast<uint8_t>(row[x] + row[x - 1]);
  } else if (depth == 16) {
    uint16_t prev = static_cast<uint16_t>(row[0] << 8 | row[1]);
    for (uint32_t x = 1; x < width; ++x) {
      const uint16_t v = static_cast<uint16_t>((row[2 * x] << 8 | row[2 * x + 1]) + prev);
      row[2 * x] = static_cast<uint8_t>(v >> 8);
      row[2 * x + 1] = static_cast<uint8_t>(v);
      prev = v;
    }
  } else {
    // 32-bit: the row holds four byte planes (most significant first),
    // delta-coded as one run of bytes.
    const size_t n = size_t{width} * 4;
    for (size_t i = 1; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - 1]);
    scratch.assign(row, row + n);
    for (uint32_t x = 0; x < width; ++x) {
      for (int b = 0; b < 4; ++b) row[size_t{x} * 4 + b] = scratch[size_t(b) * width + x];
    }
  }
}

}  // namespace engine

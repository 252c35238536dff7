#include "engine/rgba_row.h"

namespace engine {
namespace {

// The sample at `index` of a row of `depth`-bit samples, scaled to 8 bits
// (palette indices are not scaled).
uint8_t sample(const uint8_t* row, uint64_t index, unsigned depth, bool scale) {
  switch (depth) {
    case 16: return row[index * 2];
    case 8: return row[index];
    default: {
      const uint64_t bit = index * depth;
      const unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
      const unsigned value = (row[bit / 8] >> shift) & ((1u << depth) - 1);
      return static_cast<uint8_t>(scale ? value * 255 / ((1u << depth) - 1) : value);
    }
  }
}

}  // namespace

void pngRowToRgba(const PngImageSpec& spec, const uint8_t* pngRow, const std::vector<uint32_t>& columns,
                  uint8_t* rgba) {
  const unsigned channels = pngChannels(spec.colorType);
  const unsigned depth = spec.bitDepth;
  uint8_t* out = rgba;
  for (const uint32_t x : columns) {
    const uint64_t first = uint64_t{x} * channels;
    switch (spec.colorType) {
      case PngColorType::Gray:
      case PngColorType::GrayAlpha:
        out[0] = out[1] = out[2] = sample(pngRow, first, depth, true);
        out[3] = spec.colorType == PngColorType::GrayAlpha ? sample(pngRow, first + 1, depth, true) : 255;
        break;
      case PngColorType::Rgb:
      case PngColorType::Rgba:
        for (unsigned c = 0; c < 3; ++c) out[c] = sample(pngRow, first + c, depth, true);
        out[3] = spec.colorType == PngColorType::Rgba ? sample(pngRow, first + 3, depth, true) : 255;
        break;
      case PngColorType::Palette: {
        const size_t entry = sample(pngRow, first, depth, false);
        for (unsigned c = 0; c < 3; ++c) {
          out[c] = entry * 3 + c < spec.palette.size() ? spec.palette[entry * 3 + c] : 0;
        }
        out[3] = entry < spec.transparency.size() ? spec.transparency[entry] : 255;
        break;
      }
    }
    out += 4;
  }
}

}  // namespace engine

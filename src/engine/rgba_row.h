#pragma once
// One row in PNG layout (any colour type and depth the converter writes) as
// 8-bit RGBA: the common form the thumbnail scaler works on.
#include <cstdint>
#include <vector>

#include "engine/png/png_layout.h"

namespace engine {

// `pngRow` holds spec.width pixels as pngRowBytes() describes; `rgba` gets
// the pixels of `columns`, in that order, 4 bytes each. Palette entries come
// from spec.palette and their alpha from spec.transparency; 16-bit samples
// keep their high byte.
void pngRowToRgba(const PngImageSpec& spec, const uint8_t* pngRow, const std::vector<uint32_t>& columns, uint8_t* rgba);

}  // namespace engine

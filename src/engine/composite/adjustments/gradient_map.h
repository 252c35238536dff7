#pragma once
// Gradient maps (adjustment.h, "grdm") applied to pixels.
#include <cstdint>

#include "engine/psd/adjustment.h"
#include "engine/psd/document_info.h"

namespace engine {

// Maps one pixel's brightness (0.3 R + 0.59 G + 0.11 B, or the gray
// value) onto the gradient, in RGB or grayscale documents; the gradient's
// opacity mixes the mapped colour with the pixel's own.
void applyGradientMap(const Adjustment& a, float* p, unsigned colors, ColorMode mode, uint16_t depth);

}  // namespace engine

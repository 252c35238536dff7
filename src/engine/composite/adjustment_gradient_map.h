#pragma once
// Gradient map ("grdm") read from its block and applied to pixels.
#include "engine/composite/adjustment.h"
#include "engine/psd/document_info.h"

namespace engine {

class ByteCursor;

// Reads "grdm": u16 version (1, or 3 with a four-letter interpolation
// method after the flags), u8 reverse, u8 dither, the gradient's name
// (u32 length, UTF-16), u16 colour stop count, per stop u32 location
// (0..4096), u32 midpoint (percent), u16 colour space (0 RGB, 8 gray) and
// four u16 components, u16 padding; u16 opacity stop count, per stop u32
// location, u32 midpoint, u16 opacity (0..255). Only classic
// interpolation with RGB or gray stops is read; anything else leaves the
// adjustment unrendered.
void readGradientMap(ByteCursor c, Adjustment& out);

// Maps one pixel's brightness (0.3 R + 0.59 G + 0.11 B, or the gray
// value) onto the gradient, in RGB or grayscale documents; the gradient's
// opacity mixes the mapped colour with the pixel's own.
void applyGradientMap(const Adjustment& a, float* p, unsigned colors, ColorMode mode, uint16_t depth);

}  // namespace engine

#pragma once
// Colour adjustments applied to pixels, as their settings (adjustment.h)
// describe them.
#include <cstdint>

#include "engine/psd/adjustment.h"
#include "engine/psd/document_info.h"

namespace engine {

// Applies a colour adjustment to `colors` samples of one pixel in place.
// `depth` is the document's (8, 16 or 32): posterize steps differ by depth.
void applyAdjustment(const Adjustment& a, float* pixel, unsigned colors, ColorMode mode, uint16_t depth = 8);

// Whether the compositor applies an adjustment of this kind in documents of
// `mode` (the colour adjustments work on RGB, some also on CMYK); a layer
// it does not apply is reported (describe_unrendered.h).
bool appliesInMode(Adjustment::Kind kind, ColorMode mode);

}  // namespace engine
